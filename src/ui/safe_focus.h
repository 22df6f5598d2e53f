#pragma once
class QWidget;

// Enables or disables a control; a control that has the focus when it is disabled (a button
// that turned itself off when pressed) hands it to `haven`, a place where a second key press
// does no harm, instead of to its neighbour, which could be a button that opens a dialog.
void EnableKeepingFocusSafe(QWidget* control, bool enabled, QWidget* haven);
