#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "platform/progress.h"

// A progress dialog with Cancel over the main window, shown once the work has taken longer than
// a moment; between its steps the window goes on painting. The window itself refuses input
// while the work runs; the dialog is not modal, so that a close asked of the window reaches it
// and stops the work.
class QtProgress : public Progress {
public:
    void SetOwner(QWidget* owner) { owner_ = owner; }
    void Begin(const std::string& label, size_t total) override;
    bool Advance(size_t done) override;
    void End() override;
    // Also says at once, in the dialog, that the work is stopping.
    void RequestStop() override;

    // How long work runs before the dialog shows; tests make it 0 to meet the dialog at once.
    static void SetShowDelayMs(int ms);

private:
    void ShowStopping();
    void ShowWhenDue();

    QPointer<QWidget> owner_;
    bool stopping_ = false;  // Cancel was pressed (or the window closes): the work is stopping
    QPointer<QProgressDialog> dialog_;
    QElapsedTimer shown_;  // since Begin
};
