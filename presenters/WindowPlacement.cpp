// SPDX-License-Identifier: MIT
#include "WindowPlacement.h"

#include <algorithm>

namespace presenters {

QPoint WindowPlacement::beside(const QSize& size, const QList<QRect>& anchors,
                               const QRect& screen) {
    QList<QPoint> places;
    for (const QRect& anchor : anchors) {
        places += candidates(size, anchor);
    }
    for (const QPoint& corner : places) {
        const QRect frame(corner, size);
        const bool coversAnchor = std::any_of(anchors.begin(), anchors.end(),
                                              [&](const QRect& a) { return a.intersects(frame); });
        if (screen.contains(frame) && !coversAnchor) {
            return corner;
        }
    }
    return ontoScreen(places.value(0, screen.topLeft()), size, screen);
}

QList<QPoint> WindowPlacement::candidates(const QSize& size, const QRect& anchor) {
    return {
        {anchor.right() + 1, anchor.top()},            // right
        {anchor.left() - size.width(), anchor.top()},  // left
        {anchor.left(), anchor.bottom() + 1},          // below
        {anchor.left(), anchor.top() - size.height()}, // above
    };
}

QPoint WindowPlacement::ontoScreen(const QPoint& corner, const QSize& size, const QRect& screen) {
    const int x = std::clamp(corner.x(), screen.left(),
                             std::max(screen.left(), screen.right() + 1 - size.width()));
    const int y = std::clamp(corner.y(), screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

} // namespace presenters
