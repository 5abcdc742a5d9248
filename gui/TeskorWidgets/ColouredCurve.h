// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

// A data curve in one of the house colours: a 2 px line through 10 px filled
// circles. Feeding it new data rescales its plot to the data and schedules
// one repaint, so a live measurement can update it at every point.
class ColouredCurve : public QCPGraph {
    Q_OBJECT

public:
    ColouredCurve(QCustomPlot* plot, const QColor& colour);

    // Replaces the data (two empty lists clear it), rescales the axes to it and
    // queues a replot. Linear in the number of points when x is sorted.
    void setData(const QVector<double>& x, const QVector<double>& y);

    // The axes show the data plus 5 % on each side, so the outermost
    // symbols are drawn whole.
    static constexpr double rangeMargin = 1.1;
};
