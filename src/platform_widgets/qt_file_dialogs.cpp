#include "platform_widgets/qt_file_dialogs.h"
#include "platform/settings_keys.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "platform/services.h"
#include "platform/settings_store.h"

QString TranslateFilter(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        // "*.*" means every file, also those without a dot in the name.
        for (QString& pattern : patterns)
            if (pattern == "*.*") pattern = "*";
        QString description = parts[i];
        entries << (description.contains('(') ? description.section('(', 0, 0).trimmed()
                                              : description) +
                       " (" + patterns.join(' ') + ")";
    }
    return entries.join(";;");
}

namespace {

const char* kFolders = kFoldersSection;

// The initial name with its folder: a name that carries a folder keeps it; a bare name goes
// into the folder last used for files of this kind, else the home folder.
QString StartPath(const FileDialogRequest& request) {
    QString name = QString::fromStdString(request.initialName);
    if (name.contains('/')) return name;
    std::string remembered =
        request.folder.empty() ? "" : services().settings->ReadString(kFolders, request.folder, "");
    QString folder = remembered.empty() || !QFileInfo(QString::fromStdString(remembered)).isDir()
                         ? QDir::homePath()
                         : QString::fromStdString(remembered);
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

void RememberFolder(const FileDialogRequest& request, const QStringList& chosen) {
    if (request.folder.empty() || chosen.isEmpty()) return;
    services().settings->WriteString(kFolders, request.folder,
                                     QFileInfo(chosen.first()).absolutePath().toStdString());
}

QFileDialog* MakeDialog(QWidget* owner, const FileDialogRequest& request) {
    return new QFileDialog(owner, "Ludrin", StartPath(request), TranslateFilter(request.filter));
}

}  // namespace

std::optional<std::string> QtFileDialogs::OpenOne(const FileDialogRequest& request) {
    std::unique_ptr<QFileDialog> d(MakeDialog(owner_, request));
    d->setFileMode(QFileDialog::ExistingFile);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return std::nullopt;
    RememberFolder(request, d->selectedFiles());
    return d->selectedFiles().first().toStdString();
}

std::vector<std::string> QtFileDialogs::OpenMany(const FileDialogRequest& request) {
    std::unique_ptr<QFileDialog> d(MakeDialog(owner_, request));
    d->setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> paths;
    if (d->exec() != QDialog::Accepted) return paths;
    RememberFolder(request, d->selectedFiles());
    for (const QString& f : d->selectedFiles()) paths.push_back(f.toStdString());
    return paths;
}

std::optional<std::string> QtFileDialogs::Save(const FileDialogRequest& request) {
    std::unique_ptr<QFileDialog> d(MakeDialog(owner_, request));
    d->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the default one; only when saving: an open dialog
    // would look for "name.bmp" when the file is called "name".
    QString extension = QString::fromStdString(request.defaultExtension);
    if (extension.startsWith('.')) extension.remove(0, 1);
    d->setDefaultSuffix(extension);
    d->setFileMode(QFileDialog::AnyFile);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return std::nullopt;
    RememberFolder(request, d->selectedFiles());
    return d->selectedFiles().first().toStdString();
}
