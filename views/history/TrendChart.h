// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/StoredRun.h"
#include "views/history/ControlLimits.h"

#include <QDateTime>
#include <QWidget>
#include <vector>

class QCPGraph;
class QCPItemStraightLine;
class QCustomPlot;
class QLabel;

// The control chart of one sample (a check standard): each run's mean sheet
// resistance over its start time, the centre line at the mean of the runs
// shown and the control limits three sample standard deviations either side.
// A run whose mean lies beyond a limit is drawn apart, as a red cross.
// Runs without a result (no valid repeat) are left out.
class TrendChart : public QWidget {
    Q_OBJECT

public:
    struct Point {
        qint64 id = 0;
        QDateTime start;
        double mean = 0;
        bool outside = false;
    };

    explicit TrendChart(QWidget* parent = nullptr);

    // The runs of `sample` among `runs`, oldest first.
    void setRuns(const QString& sample, const std::vector<StoredRun>& runs);

    const ControlLimits& limits() const { return limits_; }
    const std::vector<Point>& points() const { return points_; }
    QString sample() const { return sample_; }

    QCustomPlot* plot = nullptr;
    QCPGraph* insideGraph = nullptr;  // the means within the limits
    QCPGraph* outsideGraph = nullptr; // the means beyond them
    QCPItemStraightLine* centreLine = nullptr;
    QCPItemStraightLine* upperLine = nullptr;
    QCPItemStraightLine* lowerLine = nullptr;
    QLabel* summary = nullptr; // the sample, n, mean, sigma and the limits in words

private:
    void redraw();
    void placeLine(QCPItemStraightLine* line, double value);
    QString summaryText() const;

    QString sample_;
    ControlLimits limits_;
    std::vector<Point> points_;
};
