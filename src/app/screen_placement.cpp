/*
 * Leaves a window where it is when a strip along its top edge overlaps a screen, even by one
 * pixel; otherwise it picks the screen nearest the window's centre and clamps the corner into it.
 */
#include "app/screen_placement.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kTitleStrip = 30;  // the part of the window a user grabs to move it

long long SquaredDistance(const QRect& area, const QPoint& point) {
    // Zero while the point lies within the area's span, else the gap to the nearer edge: for
    // columns 0 to 1919, x = 2000 gives 81. The wide type keeps the squares from overflowing.
    long long dx = point.x() < area.left()    ? area.left() - point.x()
                   : point.x() > area.right() ? point.x() - area.right()
                                              : 0;
    long long dy = point.y() < area.top()      ? area.top() - point.y()
                   : point.y() > area.bottom() ? point.y() - area.bottom()
                                               : 0;
    return dx * dx + dy * dy;
}

}  // namespace

QPoint OntoNearestScreen(const QRect& placement, const std::vector<QRect>& screens) {
    QRect strip(placement.topLeft(), QSize(placement.width(), kTitleStrip));
    // With no screens there is nothing to move onto, and front() below needs one.
    if (screens.empty()) return placement.topLeft();
    for (const QRect& area : screens)
        if (area.intersects(strip)) return placement.topLeft();
    const QRect* nearest = &screens.front();
    long long best = LLONG_MAX;
    for (const QRect& area : screens) {
        long long d = SquaredDistance(area, placement.center());
        // Strictly less, so of two equally near screens the earlier in the list wins.
        if (d < best) {
            best = d;
            nearest = &area;
        }
    }
    // right() is the last column inside, hence the + 1: on columns 0 to 1919, a window 800 wide at
    // 2500 moves to 1120. The outer max makes a window wider than the screen start at its left
    // edge.
    int x = std::max(nearest->left(),
                     std::min(placement.left(), nearest->right() + 1 - placement.width()));
    int y = std::max(nearest->top(),
                     std::min(placement.top(), nearest->bottom() + 1 - placement.height()));
    return {x, y};
}
