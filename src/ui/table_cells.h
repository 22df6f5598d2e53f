#pragma once
#include <QString>

class QProgressBar;
class QTableWidget;

// Cells of a table of lines that change while the user watches them, as a screen reader reads
// them: it reads the table's own cells, never a widget put into one.

// Sets the cell's text. A new text is announced to screen readers as a change of the cell's
// name, so that a line's new result is heard without moving to it.
void SetCellText(QTableWidget* table, int row, int column, const QString& text);

// Puts a progress bar into the cell, empty; the cell itself says the bar's percent ("0%").
QProgressBar* PutProgressBar(QTableWidget* table, int row, int column);

// Shows `done` of `total` on the cell's bar and in the cell's text for screen readers.
void ShowCellProgress(QTableWidget* table, int row, int column, int done, int total);
