/*
 * Shows one blocking warning box and turns the button that closed it into a PromptAnswer. The
 * button set is chosen first, then the parent window, and the result is read once the box's own
 * event loop has ended.
 */
#include "platform_widgets/qt_prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>

#include "resources/strings.h"

PromptAnswer QtPrompt::Ask(const std::string& text, PromptButtons buttons) {
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
        case PromptButtons::Ok:
            set = QMessageBox::Ok;
            break;
        case PromptButtons::YesNo:
            set = QMessageBox::Yes | QMessageBox::No;
            break;
        case PromptButtons::OkCancel:
            set = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case PromptButtons::YesNoCancel:
            set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    // Over a progress dialog, the message belongs to it, so it stays on top of it.
    QWidget* parent = QApplication::activeModalWidget();
    // A non-modal progress dialog is not an active modal widget, so it has to be searched for
    // among the owner's descendants. If the owner is gone and nothing modal is open, the box gets
    // no parent.
    if (!parent && owner_) {
        for (auto* progress : owner_->findChildren<QProgressDialog*>())
            if (progress->isVisible()) parent = progress;
    }
    if (!parent) parent = owner_.data();
    QMessageBox box(QMessageBox::Warning, IDS_APP_NAME, QString::fromLocal8Bit(text.c_str()), set,
                    parent);
    box.exec();
    // The button pressed; Escape or the window's close presses the box's escape button.
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        case QMessageBox::Cancel:
            return PromptAnswer::Cancel;
        default:
            // With no clicked button the box reports NoButton, which becomes the answer that
            // agrees to least: No for YesNo, Cancel where there is a Cancel button.
            return buttons == PromptButtons::Ok      ? PromptAnswer::Ok
                   : buttons == PromptButtons::YesNo ? PromptAnswer::No
                                                     : PromptAnswer::Cancel;
    }
}
