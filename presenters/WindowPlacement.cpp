// SPDX-License-Identifier: MIT
#include "WindowPlacement.h"

#include <QLayout>
#include <QWidget>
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

QRect WindowPlacement::centred(const QSize& frame, const QRect& available) {
    QRect placed(QPoint(), frame.boundedTo(available.size()));
    placed.moveCenter(available.center());
    placed.moveTopLeft(ontoScreen(placed.topLeft(), placed.size(), available));
    return placed;
}

void WindowPlacement::centre(QWidget& window, const QRect& available) {
    window.ensurePolished();
    if (QLayout* layout = window.layout())
        layout->activate();
    // What the layout asks for; adjustSize() would cut it to 2/3 of the
    // screen, and the cut to the screen comes below.
    if (!window.testAttribute(Qt::WA_Resized))
        window.resize(window.sizeHint().expandedTo(window.minimumSizeHint()));
    // The frame's margins, known once the native window exists where the
    // platform draws the frame itself (Windows); under X11 only once the
    // window manager has framed it.
    window.winId();
    const QSize margins = window.frameGeometry().size() - window.size();
    const QRect frame = centred(window.size() + margins, available);
    const QSize inside = (frame.size() - margins).expandedTo(window.minimumSize());
    if (inside != window.size())
        window.resize(inside);
    window.move(ontoScreen(frame.topLeft(), inside + margins, available));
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
