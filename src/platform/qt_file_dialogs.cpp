/*
 * Shows Qt file dialogs for the program's requests and hands the chosen paths back as standard
 * strings. Each method builds a dialog through MakeDialog, sets the mode that suits it, and blocks
 * in exec until the user answers. Cancelling yields no path: an empty optional or an empty list.
 */
#include "platform/qt_file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

// Turns "Pictures (*.bmp)|*.bmp;*.jpg|All|*.*||" into "Pictures (*.bmp *.jpg);;All (*.*)". Qt
// takes the patterns from the parentheses, so those already in a description are cut off before
// the real ones are added.
QString TranslateFilter(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // The closing "||" leaves empty parts after the split, and the first empty description
        // ends the list.
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        QString description = parts[i];
        entries << (description.contains('(') ? description.section('(', 0, 0).trimmed() : description) +
                       " (" + patterns + ")";
    }
    return entries.join(";;");
}

namespace {

// The caller owns the dialog and holds it in a unique_ptr; deleting it also detaches it from
// `owner`, so it is not deleted twice.
QFileDialog* MakeDialog(QWidget* owner, const FileDialogRequest& request) {
    auto* dialog = new QFileDialog(owner, "Ludrin", QString::fromStdString(request.initialName),
                                   TranslateFilter(request.filter));
    QString extension = QString::fromStdString(request.defaultExtension);
    if (extension.startsWith('.')) extension.remove(0, 1);
    dialog->setDefaultSuffix(extension);
    return dialog;
}

}  // namespace

std::optional<std::string> QtFileDialogs::OpenOne(const FileDialogRequest& request) {
    std::unique_ptr<QFileDialog> d(MakeDialog(owner_, request));
    d->setFileMode(QFileDialog::ExistingFile);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return std::nullopt;
    return d->selectedFiles().first().toStdString();
}

std::vector<std::string> QtFileDialogs::OpenMany(const FileDialogRequest& request) {
    std::unique_ptr<QFileDialog> d(MakeDialog(owner_, request));
    d->setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> paths;
    if (d->exec() != QDialog::Accepted) return paths;
    for (const QString& f : d->selectedFiles()) paths.push_back(f.toStdString());
    return paths;
}

std::optional<std::string> QtFileDialogs::Save(const FileDialogRequest& request) {
    std::unique_ptr<QFileDialog> d(MakeDialog(owner_, request));
    d->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which the existing-file modes refuse.
    d->setFileMode(QFileDialog::AnyFile);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return std::nullopt;
    return d->selectedFiles().first().toStdString();
}
