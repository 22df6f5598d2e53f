#pragma once

class CPage;
class QWidget;

// The program's four pages by tab: 0 Device, 1 Parameter, 2 Images, 3 Labels. The one place
// that knows every page; the view is handed this as its page factory.
CPage* MakeStandardPage(int index, QWidget* parent);
