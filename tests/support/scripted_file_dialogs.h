/*
 * Stands in for the file dialogs: a call records its request, then takes the front entry of a
 * queue that the test filled beforehand. OpenOne and Save draw from the same queue, so their
 * answers must be queued in the order the dialogs open.
 */
#pragma once
#include <deque>
#include "platform/file_dialogs.h"

// Answers each dialog from a script; an empty script means the user cancelled.
class ScriptedFileDialogs : public FileDialogs {
public:
    std::optional<std::string> OpenOne(const FileDialogRequest& r) override { return Next(r); }
    std::optional<std::string> Save(const FileDialogRequest& r) override { return Next(r); }
    std::vector<std::string> OpenMany(const FileDialogRequest& r) override {
        requests.push_back(r);
        if (many.empty()) return {};
        auto v = many.front();
        many.pop_front();
        return v;
    }
    // A queued nullopt cancels one dialog and leaves the answers behind it for later ones.
    std::deque<std::optional<std::string>> answers;
    std::deque<std::vector<std::string>> many;
    std::vector<FileDialogRequest> requests;

private:
    std::optional<std::string> Next(const FileDialogRequest& r) {
        requests.push_back(r);
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};
