// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace presenters {

// Where an information window opens: beside the windows already open, so that
// it covers none of them, and wholly on the screen.
class WindowPlacement {
public:
    // Top-left corner for a window frame of `size`. Tries, for each anchor in
    // turn, the places to its right, left, below and above; takes the first
    // that lies on `screen` and covers no anchor, else the first place moved
    // onto the screen.
    static QPoint beside(const QSize& size, const QList<QRect>& anchors, const QRect& screen);

private:
    static QList<QPoint> candidates(const QSize& size, const QRect& anchor);
    static QPoint ontoScreen(const QPoint& corner, const QSize& size, const QRect& screen);
};

} // namespace presenters
