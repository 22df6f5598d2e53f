#include "platform_widgets/qt_progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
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
    // Cancel is acknowledged at once, while the work finishes its current step: the dialog
    // stays and says it is stopping, rather than vanishing as if the work had ended.
    stopping_ = false;
    QObject::disconnect(dialog_, &QProgressDialog::canceled, dialog_, &QProgressDialog::cancel);
    QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, [this] { ShowStopping(); });
    // Work on a thread of its own may sit in one long step (the flush of a slow card) without
    // reaching Advance: the dialog shows on time all the same.
    QTimer::singleShot(showDelayMs, dialog_, [this] { ShowWhenDue(); });
}

void QtProgress::ShowWhenDue() {
    if (!dialog_ || dialog_->isVisible() || stopping_) return;
    // Never over an open message: it waits for the answer.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(100, dialog_, [this] { ShowWhenDue(); });
        return;
    }
    dialog_->show();
    dialog_->activateWindow();  // Escape cancels, as the window takes no keys meanwhile
}

void QtProgress::ShowStopping() {
    stopping_ = true;
    if (!dialog_) return;
    dialog_->setLabelText(QCoreApplication::translate("QtProgress", "Stopping..."));
    if (QPushButton* cancel = dialog_->findChild<QPushButton*>()) cancel->setEnabled(false);
    // Escape hides the dialog as it cancels; it comes back to say that the work is stopping.
    QTimer::singleShot(0, dialog_, [this] {
        if (dialog_ && !dialog_->isVisible()) dialog_->show();
    });
}

void QtProgress::RequestStop() {
    Progress::RequestStop();
    if (dialog_) ShowStopping();
}

bool QtProgress::Advance(size_t done) {
    if (!dialog_) return true;
    if (StopRequested() && !stopping_) ShowStopping();
    bool due = !dialog_->isVisible() && !stopping_ && shown_.elapsed() >= showDelayMs;
    if (due) {
        dialog_->show();
        dialog_->activateWindow();  // Escape cancels, as the window takes no keys meanwhile
    }
    if (dialog_->value() != static_cast<int>(done)) dialog_->setValue(static_cast<int>(done));
    return dialog_ && !stopping_;
}

void QtProgress::End() {
    // The window the dialog took the keys from gets them back, with its focus where it was.
    if (dialog_ && dialog_->isActiveWindow() && owner_) owner_->activateWindow();
    delete dialog_.data();
}
