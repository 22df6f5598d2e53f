#pragma once
#include <optional>
#include <string>
#include <vector>

// What a file dialog is asked for. The filter uses the "Desc|*.x|All|*.*||" form. `folder`
// names the kind of file ("Pictures", "Slideshow", "Parameters", "Labels", "Firmware"): the
// dialog opens in the folder last used for that kind.
struct FileDialogRequest {
    std::string filter;
    std::string defaultExtension;
    std::string initialName;
    std::string folder;
};

// The open and save dialogs; each returns native paths, or nothing on cancel.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<std::string> OpenOne(const FileDialogRequest& request) = 0;
    virtual std::vector<std::string> OpenMany(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> Save(const FileDialogRequest& request) = 0;
};
