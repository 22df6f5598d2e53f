#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/file_dialogs.h"

// The toolkit's open and save dialogs.
class QtFileDialogs : public FileDialogs {
public:
    void SetOwner(QWidget* owner) { owner_ = owner; }
    std::optional<std::string> OpenOne(const FileDialogRequest& request) override;
    std::vector<std::string> OpenMany(const FileDialogRequest& request) override;
    std::optional<std::string> Save(const FileDialogRequest& request) override;

private:
    QPointer<QWidget> owner_;
};

// "Desc|*.x;*.y|All|*.*||" becomes "Desc (*.x *.y);;All (*)": "*.*" shows every file, also
// names without a dot, as it does on the system the filters were written for.
QString TranslateFilter(const std::string& filter);
