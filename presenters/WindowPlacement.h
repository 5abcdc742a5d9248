// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace presenters {

// Where a window opens: an information window beside the windows already
// open, so that it covers none of them, the main window centred; each wholly
// on the screen.
class WindowPlacement {
public:
    // Top-left corner for a window frame of `size`. Tries, for each anchor in
    // turn, the places to its right, left, below and above; takes the first
    // that lies on `screen` and covers no anchor, else the first place moved
    // onto the screen.
    static QPoint beside(const QSize& size, const QList<QRect>& anchors, const QRect& screen);

    // The frame of a window of frame size `frame` centred on `available` (a
    // screen's available geometry), cut to fit when larger than it.
    static QRect centred(const QSize& frame, const QRect& available);

    // Lays `window` out first, as showing it would (before that its size is
    // Qt's default, not its own), then centres its frame on `available`,
    // shrunk to fit (never below its minimum size), and wholly on it where
    // it fits at all.
    static void centre(QWidget& window, const QRect& available);

private:
    static QList<QPoint> candidates(const QSize& size, const QRect& anchor);
    static QPoint ontoScreen(const QPoint& corner, const QSize& size, const QRect& screen);
};

} // namespace presenters
