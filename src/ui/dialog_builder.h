#pragma once
#include <QWidget>

#include "resources/dialog_tables.h"

// Dialog units to pixels, with the fixed base units of the classic 8-point dialog font.
inline int DluX(int x) { return x * 6 / 4; }
inline int DluY(int y) { return y * 13 / 8; }

// Makes the widgets of a dialog table as children of `page`. Every numbered control gets its
// number in decimal as its objectName, so pages and tests find it with Control<T>(page, id).
void BuildDialog(QWidget* page, const DialogSpec& dialog);

template <typename T>
T* Control(QWidget* page, int id) {
    return page->findChild<T*>(QString::number(id));
}

// Makes the pictures compiled into the program (screens, icon) readable under ":/"; once is
// enough, more calls do nothing.
void RegisterResources();

// The 8-point dialog font of the pages.
QFont DialogFont();
