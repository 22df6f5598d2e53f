/*
 * Keeps what a screen reader finds in a table cell in step with what the cell shows. Texts go
 * through SetCellText, which announces a change; progress goes through ShowCellProgress, which
 * sets the bar and the percent of the item beneath it together.
 */
#include "ui/table_cells.h"

#include <QAccessible>
#include <QProgressBar>
#include <QTableWidget>

#include <algorithm>

namespace {

void AnnounceNewName(QTableWidget* table, int row, int column) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(table);
    QAccessibleTableInterface* cells = face ? face->tableInterface() : nullptr;
    QAccessibleInterface* cell = cells ? cells->cellAt(row, column) : nullptr;
    if (!cell) return;
    // The event is sent for the table, with the cell given as its child index.
    QAccessibleEvent event(table, QAccessible::NameChanged);
    event.setChild(face->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

QTableWidgetItem* ItemAt(QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    return item;
}

}  // namespace

void SetCellText(QTableWidget* table, int row, int column, const QString& text) {
    QTableWidgetItem* item = ItemAt(table, row, column);
    // An unchanged text stays silent, so a caller may set it again at no cost to the listener.
    if (item->text() == text) return;
    item->setText(text);
    AnnounceNewName(table, row, column);
}

QProgressBar* PutProgressBar(QTableWidget* table, int row, int column) {
    auto* bar = new QProgressBar(table);
    table->setCellWidget(row, column, bar);
    ShowCellProgress(table, row, column, 0, 1);
    return bar;
}

void ShowCellProgress(QTableWidget* table, int row, int column, int done, int total) {
    auto* bar = static_cast<QProgressBar*>(table->cellWidget(row, column));
    // A total of 0 would make the bar a busy indicator and the percent a division by zero.
    total = std::max(total, 1);
    bar->setRange(0, total);
    bar->setValue(std::clamp(done, 0, total));
    // The 64-bit product keeps large counts from overflowing; the division rounds down, so 2 of 3
    // gives 66.
    int percent = static_cast<int>(100LL * bar->value() / total);
    ItemAt(table, row, column)->setData(Qt::AccessibleTextRole, QString("%1%").arg(percent));
}
