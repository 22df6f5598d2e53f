#pragma once
#include <optional>
#include <string>
#include <vector>

// What a file dialog is asked for. The filter uses the "Desc|*.x|All|*.*||" form.
struct FileDialogRequest {
    std::string filter;
    std::string defaultExtension;
    std::string initialName;
};

// The open and save dialogs; each returns native paths, or nothing on cancel.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<std::string> OpenOne(const FileDialogRequest& request) = 0;
    virtual std::vector<std::string> OpenMany(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> Save(const FileDialogRequest& request) = 0;
};
