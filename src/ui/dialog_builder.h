#pragma once
#include <QWidget>

#include "resources/dialog_tables.h"

// Dialog units to pixels, with the fixed base units of the classic 8-point dialog font.
inline int DluX(int x) { return x * 6 / 4; }
inline int DluY(int y) { return y * 13 / 8; }

// The property that holds a built control's number.
constexpr const char* kControlIdProperty = "controlId";

// Makes the widgets of a dialog table as children of `page`. Every numbered control carries its
// name as its objectName ("StoreOnCard") and its number as a property, so pages and tests find
// it by either: findChild<T*>("StoreOnCard") or Control<T>(page, id).
void BuildDialog(QWidget* page, const DialogSpec& dialog);

template <typename T>
T* Control(QWidget* page, int id) {
    for (T* child : page->findChildren<T*>())
        if (child->property(kControlIdProperty).toInt() == id) return child;
    return nullptr;
}

// Makes the pictures compiled into the program (screens, icon) readable under ":/"; once is
// enough, more calls do nothing.
void RegisterResources();

// The 8-point dialog font of the pages.
QFont DialogFont();
