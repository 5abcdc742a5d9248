// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/StoredRun.h"
#include "views/history/ControlLimits.h"

#include <QDateTime>
#include <QWidget>
#include <vector>

class QCPGraph;
class QCPItemStraightLine;
class QComboBox;
class QCustomPlot;
class QLabel;

// The control chart of one sample (a check standard): each run's mean sheet
// resistance in run order (oldest first, one step a run) or over its start
// time, the axis fitted to the runs shown either way; the centre line at the
// mean of the runs shown and the control limits three sample standard
// deviations either side, written with the digits their spread needs. A run
// whose mean lies beyond a limit is drawn apart, as a red cross, and listed
// under the chart. Runs without a result (no valid repeat) are left out.
class TrendChart : public QWidget {
    Q_OBJECT

public:
    enum class Axis { RunOrder, StartTime };

    struct Point {
        qint64 id = 0;
        int order = 0; // 1 for the oldest run shown
        QDateTime start;
        double mean = 0;
        bool outside = false;
    };

    explicit TrendChart(QWidget* parent = nullptr);

    // The runs of `sample` among `runs`, oldest first.
    void setRuns(const QString& sample, const std::vector<StoredRun>& runs);

    void setAxis(Axis axis);
    Axis axis() const { return axis_; }

    const ControlLimits& limits() const { return limits_; }
    const std::vector<Point>& points() const { return points_; }
    QString sample() const { return sample_; }

    QCustomPlot* plot = nullptr;
    QCPGraph* insideGraph = nullptr;  // the means within the limits
    QCPGraph* outsideGraph = nullptr; // the means beyond them
    QCPItemStraightLine* centreLine = nullptr;
    QCPItemStraightLine* upperLine = nullptr;
    QCPItemStraightLine* lowerLine = nullptr;
    QComboBox* axisBox = nullptr;  // "Run order" or "Start time"
    QLabel* summary = nullptr;     // the sample, n, mean, sigma and the limits in words
    QLabel* outsideList = nullptr; // the runs beyond the limits, each with its time and mean

private:
    void redraw();
    void placeLine(QCPItemStraightLine* line, double value);
    void fitTimeAxis(double first, double last);
    QString summaryText() const;
    QString outsideText() const;

    QString sample_;
    ControlLimits limits_;
    std::vector<Point> points_;
    Axis axis_ = Axis::RunOrder;
};
