// SPDX-License-Identifier: MIT
#include "views/history/TrendChart.h"

#include "gui/TeskorWidgets/SiAxisTicker.h"
#include "measurement/results/SpreadFormat.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

namespace {

const QString perSquare = QStringLiteral("\u03A9/square");
constexpr int plotMinimumHeight = 200;
constexpr double markerSize = 7;
constexpr double crossSize = 11;
constexpr double emptyDays = 30;

double secondsOf(const QDateTime& t) {
    return static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0;
}

QCPItemStraightLine* newLine(QCustomPlot* plot, const QPen& pen) {
    auto* line = new QCPItemStraightLine(plot);
    line->setPen(pen);
    line->setVisible(false);
    return line;
}

} // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
    plot = new QCustomPlot(this);
    plot->setMinimumHeight(plotMinimumHeight);
    plot->setAccessibleName(QStringLiteral("Trend Chart"));
    plot->xAxis->setLabel(QStringLiteral("Start of the run"));
    plot->yAxis->setLabel(QStringLiteral("Mean Roror Uzezazezud (") + perSquare + QLatin1Char(')'));
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(QStringLiteral("yyyy-MM-dd\nHH:mm"));
    plot->xAxis->setTicker(ticker);
    plot->yAxis->setTicker(QSharedPointer<SiAxisTicker>::create());

    insideGraph = plot->addGraph();
    insideGraph->setLineStyle(QCPGraph::lsLine);
    insideGraph->setPen(QPen(QColor(0x1f, 0x5f, 0xa8), 1));
    insideGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, markerSize));
    insideGraph->setName(QStringLiteral("Run mean"));
    outsideGraph = plot->addGraph();
    outsideGraph->setLineStyle(QCPGraph::lsNone);
    outsideGraph->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCross, QPen(Qt::red, 2.5), Qt::NoBrush, crossSize));
    outsideGraph->setName(QStringLiteral("Outside the limits"));

    centreLine = newLine(plot, QPen(QColor(0x2e, 0x7d, 0x32), 1.5));
    QPen limitPen(QColor(0xc6, 0x28, 0x28), 1.2, Qt::DashLine);
    upperLine = newLine(plot, limitPen);
    lowerLine = newLine(plot, limitPen);

    summary = new QLabel(this);
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot, 1);
    layout->addWidget(summary);
    redraw();
}

void TrendChart::setRuns(const QString& sample, const std::vector<StoredRun>& runs) {
    sample_ = sample;
    points_.clear();
    for (const StoredRun& run : runs) {
        const RunDocument& d = run.document;
        if (d.sample != sample || !std::isfinite(d.results.mean) || !d.start.isValid())
            continue;
        points_.push_back({run.id, d.start, d.results.mean, false});
    }
    std::stable_sort(points_.begin(), points_.end(),
                     [](const Point& a, const Point& b) { return a.start < b.start; });
    std::vector<double> means;
    for (const Point& p : points_)
        means.push_back(p.mean);
    limits_ = ControlLimits::of(means);
    for (Point& p : points_)
        p.outside = limits_.outside(p.mean);
    redraw();
}

void TrendChart::placeLine(QCPItemStraightLine* line, double value) {
    line->setVisible(std::isfinite(value));
    if (!std::isfinite(value))
        return;
    line->point1->setCoords(0, value);
    line->point2->setCoords(1, value);
}

void TrendChart::redraw() {
    QVector<double> x, y, outX, outY;
    for (const Point& p : points_) {
        x << secondsOf(p.start);
        y << p.mean;
        if (p.outside) {
            outX << secondsOf(p.start);
            outY << p.mean;
        }
    }
    insideGraph->setData(x, y, true);
    outsideGraph->setData(outX, outY, true);
    placeLine(centreLine, limits_.mean);
    placeLine(upperLine, limits_.upper);
    placeLine(lowerLine, limits_.lower);
    if (points_.empty()) {
        // The last weeks, rather than an axis at the epoch.
        const double now = secondsOf(QDateTime::currentDateTime());
        plot->xAxis->setRange(now - emptyDays * 86400.0, now);
    } else {
        const double first = x.front();
        const double last = x.back();
        const double pad = std::max((last - first) * 0.05, 3600.0);
        plot->xAxis->setRange(first - pad, last + pad);
        double low = *std::min_element(y.begin(), y.end());
        double high = *std::max_element(y.begin(), y.end());
        if (limits_.hasLimits()) {
            low = std::min(low, limits_.lower);
            high = std::max(high, limits_.upper);
        }
        const double room =
            high > low ? (high - low) * 0.08 : std::max(std::fabs(high) * 0.01, 1.0);
        plot->yAxis->setRange(low - room, high + room);
    }
    summary->setText(summaryText());
    plot->replot(QCustomPlot::rpQueuedReplot);
}

QString TrendChart::summaryText() const {
    if (sample_.isEmpty())
        return QStringLiteral("Choose a sample to see the trend of its runs.");
    if (points_.empty())
        return QStringLiteral("No run of \"%1\" with a result is shown.").arg(sample_);
    const SpreadFormat format =
        limits_.hasLimits()
            ? SpreadFormat::of({limits_.lower, limits_.mean, limits_.upper}, {limits_.sigma})
            : SpreadFormat::of({limits_.mean});
    const QString head = QStringLiteral("\"%1\": %2 run(s), mean %3")
                             .arg(sample_)
                             .arg(points_.size())
                             .arg(format.withUnit(limits_.mean, perSquare));
    if (!limits_.hasLimits())
        return head + QStringLiteral("; control limits need two runs or more.");
    const auto outside =
        std::count_if(points_.begin(), points_.end(), [](const Point& p) { return p.outside; });
    return head + QStringLiteral(", \u03C3 %1, limits %2 to %3 (mean \u00B1 3\u03C3); "
                                 "%4 outside")
                      .arg(format.withUnit(limits_.sigma, perSquare),
                           format.withUnit(limits_.lower, perSquare),
                           format.withUnit(limits_.upper, perSquare))
                      .arg(outside);
}
