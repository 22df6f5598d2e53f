#include "platform/qt_progress.h"

#include <QCoreApplication>
#include <limits>

#include "resources/strings.h"

namespace {
// Work that ends sooner shows no dialog at all, rather than one that flashes.
int showDelayMs = 500;
}  // namespace

void QtProgress::SetShowDelayMs(int ms) { showDelayMs = ms; }

void QtProgress::Begin(const std::string& label, size_t total) {
    End();
    dialog_ = new QProgressDialog(QString::fromLocal8Bit(label.c_str()),
                                  QCoreApplication::translate("QtProgress", "Cancel"), 0,
                                  static_cast<int>(total), owner_);
    dialog_->setWindowTitle(IDS_APP_NAME);
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // Shown from Advance only: the dialog's own timer could show it during a message box, on top
    // of the message.
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    shown_.start();
    dialog_->setAccessibleName(QString::fromLocal8Bit(label.c_str()));
    dialog_->setValue(0);
}

bool QtProgress::Advance(size_t done) {
    if (!dialog_) return true;
    bool due = !dialog_->isVisible() && !dialog_->wasCanceled() && shown_.elapsed() >= showDelayMs;
    if (due) {
        dialog_->show();
        dialog_->activateWindow();  // Escape cancels, as the window takes no keys meanwhile
    }
    if (dialog_->value() != static_cast<int>(done)) dialog_->setValue(static_cast<int>(done));
    QCoreApplication::processEvents();
    return dialog_ && !dialog_->wasCanceled();
}

void QtProgress::End() {
    // The window the dialog took the keys from gets them back, with its focus where it was.
    if (dialog_ && dialog_->isActiveWindow() && owner_) owner_->activateWindow();
    delete dialog_.data();
}
