#pragma once
#include <QRect>
#include <vector>

// Where a window of `placement` goes so that it can be seen: where it is, when its title strip
// lies on one of the `screens`; else moved onto the nearest screen (the one whose area is
// closest to the window's centre) and inside it as far as its size allows.
QPoint OntoNearestScreen(const QRect& placement, const std::vector<QRect>& screens);
