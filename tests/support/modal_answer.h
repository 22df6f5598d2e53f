#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// Answers the next modal dialog of type Dialog once it is on screen, as a person at the screen
// would: the test arranges the answer, then presses the button that opens the dialog.
template <typename Dialog>
void WhenShown(std::function<void(Dialog*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
}

// Presses one of the message box's buttons with the mouse, noting the box's text first.
inline void PressWhenShown(QMessageBox::StandardButton button, QString* text = nullptr) {
    WhenShown<QMessageBox>([button, text](QMessageBox* box) {
        if (text) *text = box->text();
        QTest::mouseClick(static_cast<QWidget*>(box->button(button)), Qt::LeftButton);
    });
}

// Puts a name into the file dialog's name field and clicks its Open or Save button; `seen`
// gets the dialog first, to look at where it opened.
inline void TypeFileNameWhenShown(const QString& name,
                                  std::function<void(QFileDialog*)> seen = {}) {
    WhenShown<QFileDialog>([name, seen](QFileDialog* dialog) {
        if (seen) seen(dialog);
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        // The whole name at once, as pasted: typed key by key, the dialog's completion would
        // finish the name inline while it is typed.
        field->setText(name);
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        QAbstractButton* accept = buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                                      ? QDialogButtonBox::Save
                                                      : QDialogButtonBox::Open);
        for (int wait = 0; wait < 50 && !accept->isEnabled(); ++wait)
            QTest::qWait(10);  // the folder is read
        // The button stays off for a name the list does not show; Enter in the field still opens.
        if (accept->isEnabled())
            QTest::mouseClick(static_cast<QWidget*>(accept), Qt::LeftButton);
        else
            QTest::keyClick(field, Qt::Key_Return);
    });
}
