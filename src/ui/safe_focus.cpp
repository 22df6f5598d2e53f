#include "ui/safe_focus.h"

#include <QWidget>

void EnableKeepingFocusSafe(QWidget* control, bool enabled, QWidget* haven) {
    // The control may hold the focus of a window that is not active: its question was just
    // answered and the window gets the focus back a moment later, to the control it remembers.
    bool focused = control->hasFocus() || control->window()->focusWidget() == control;
    if (!enabled && focused && haven->isEnabled() && haven->isVisible())
        haven->setFocus(Qt::OtherFocusReason);
    control->setEnabled(enabled);
}
