#pragma once
#include <vector>

#include "resources/dialog_tables.h"

class CPage;
class QWidget;
struct Workbench;

// One of the program's pages: its tab's caption, its dialog table, and how it is made.
struct PageKind {
    const char* caption;
    const DialogSpec& (*dialog)();
    CPage* (*make)(QWidget* parent, Workbench& bench);
};

// The program's pages in tab order: Device, Parameter, Images, Labels. The one list of them:
// the tabs, the page made for a tab and the size that shows every page whole come from here.
const std::vector<PageKind>& StandardPages();
