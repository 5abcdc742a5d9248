// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/ColouredCurve.h"

#include <algorithm>

// Styles a graph on the plot's default axes and turns each data update into a rescale and a queued
// replot, which leaves the axes alone when the data is empty.
ColouredCurve::ColouredCurve(QCustomPlot* plot, const QColor& colour)
    : QCPGraph(plot->xAxis, plot->yAxis) {
    setPen(QPen(colour, 2.0, Qt::SolidLine));
    setLineStyle(QCPGraph::lsLine);
    setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(colour, 1.0), QBrush(colour), 10.0));
}

void ColouredCurve::setData(const QVector<double>& x, const QVector<double>& y) {
    if (x.isEmpty() || y.isEmpty()) {
        data()->clear();
    } else {
        // Ramps and repeat counters arrive in order; skipping the sort keeps
        // each update linear.
        QCPGraph::setData(x, y, std::is_sorted(x.cbegin(), x.cend()));
        rescaleAxes();
        // Scales about the range's centre: on a linear axis, data from 0 to 10 shows as -0.5 to
        // 10.5.
        keyAxis()->scaleRange(rangeMargin);
        valueAxis()->scaleRange(rangeMargin);
    }
    parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}
