#include "ui/safe_focus.h"

#include <QWidget>

void EnableKeepingFocusSafe(QWidget* control, bool enabled, QWidget* haven) {
    if (!enabled && control->hasFocus() && haven->isEnabled() && haven->isVisible())
        haven->setFocus(Qt::OtherFocusReason);
    control->setEnabled(enabled);
}
