// SPDX-License-Identifier: MIT
#include "views/history/TrendChart.h"

#include "gui/TeskorWidgets/SiAxisTicker.h"
#include "measurement/results/SpreadFormat.h"
#include "views/history/RunTableModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

namespace {

// Plots the mean of each run of one sample against its control limits and says the same in words
// below the plot. setRuns filters, sorts and numbers the runs, works out the limits from their
// means and flags the runs beyond them; setAxis chooses what runs along x. Both end in redraw,
// which rebuilds graphs, lines, axes and texts from points_, limits_ and axis_ alone. The order
// numbers and flags in points_ therefore hold until the next setRuns, and whatever changes this
// state has to be followed by a redraw.
const QString perSquare = QStringLiteral("\u03A9/square");
constexpr int plotMinimumHeight = 200;
constexpr double markerSize = 7;
constexpr double crossSize = 11;
constexpr double emptyDays = 30;
// Room either side of the runs, as a share of their span.
constexpr double margin = 0.05;
// A lone run in time is shown a minute either side.
constexpr double loneRunSeconds = 60;
constexpr int tickCount = 6;

// The date axis of QCustomPlot counts seconds since the epoch as a double; dividing as floating
// point keeps the milliseconds as a fraction.
double secondsOf(const QDateTime& t) {
    return static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0;
}

// The item registers with the plot, which then owns and deletes it. It stays hidden until
// placeLine gets a finite value for it.
QCPItemStraightLine* newLine(QCustomPlot* plot, const QPen& pen) {
    auto* line = new QCPItemStraightLine(plot);
    line->setPen(pen);
    line->setVisible(false);
    return line;
}

// Tick labels with the decimals their step needs to be written exactly
// (0.25 apart: two decimals), so that two ticks never read alike and each
// reads as the value it marks.
class StepTicker : public QCPAxisTicker {
protected:
    // QCustomPlot asks for the step before it asks for the labels of the same ticks, so the step
    // and decimals kept here are the ones getTickLabel needs.
    double getTickStep(const QCPRange& range) override {
        step_ = QCPAxisTicker::getTickStep(range);
        decimals_ = SiAxisTicker::decimalsForStep(step_);
        return step_;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        // A tick meant to be zero can miss it by a rounding error, so anything below a millionth
        // of a step counts as zero.
        if (std::fabs(tick) < step_ * 1e-6)
            tick = 0; // no "-0.000"
        return QString::number(tick, 'f', decimals_);
    }

private:
    double step_ = 1;
    int decimals_ = 0;
};

// The date and time a tick shows, as fine as the span the axis covers.
struct TimeFormat {
    double span; // seconds, up to which the format is used
    const char* format;
};
// fitTimeAxis takes the first entry whose span is large enough, so the spans must ascend and the
// infinite one must stay last to catch the rest. An axis of three hours (10800 s) passes over 1800
// and stops at 172800, giving month, day and minutes.
const TimeFormat timeFormats[] = {
    {30 * 60.0, "HH:mm:ss"},
    {2 * 86400.0, "MM-dd\nHH:mm"},
    {120 * 86400.0, "yyyy-MM-dd\nHH:mm"},
    {std::numeric_limits<double>::infinity(), "yyyy-MM-dd"},
};

} // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
    plot = new QCustomPlot(this);
    plot->setMinimumHeight(plotMinimumHeight);
    plot->setAccessibleName(QStringLiteral("Trend Chart"));
    plot->yAxis->setLabel(QStringLiteral("Mean Roror Uzezazezud (") + perSquare + QLatin1Char(')'));
    plot->yAxis->setTicker(QSharedPointer<StepTicker>::create());

    // This graph gets every run, so its line passes unbroken through runs beyond the limits too.
    // The cross graph is added after it and so is drawn on top of the disc.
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

    axisBox = new QComboBox(this);
    axisBox->addItem(QStringLiteral("Run order"));
    axisBox->addItem(QStringLiteral("Start time"));
    axisBox->setAccessibleName(QStringLiteral("Trend along"));
    axisBox->setToolTip(
        QStringLiteral("Runs one step apart, oldest first, or at their start times"));
    auto* axisLabel = new QLabel(QStringLiteral("Along"), this);
    axisLabel->setBuddy(axisBox);
    connect(axisBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int i) { setAxis(i == 1 ? Axis::StartTime : Axis::RunOrder); });

    summary = new QLabel(this);
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    outsideList = new QLabel(this);
    outsideList->setWordWrap(true);
    outsideList->setAccessibleName(QStringLiteral("Runs outside the limits"));
    outsideList->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    outsideList->setStyleSheet(QStringLiteral("color: #c62828;"));

    auto* row = new QHBoxLayout;
    row->addWidget(summary, 1);
    row->addWidget(axisLabel);
    row->addWidget(axisBox);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot, 1);
    layout->addLayout(row);
    layout->addWidget(outsideList);
    // Gives the empty chart its axes and its hint text; it needs all the widgets above to exist.
    redraw();
}

// axis_ is stored before the box is touched. Changing the box's index emits its signal, which
// calls this method again; the index then matches and that inner call does the one redraw. A
// choice made by the user in the box arrives with the index already matching.
void TrendChart::setAxis(Axis axis) {
    axis_ = axis;
    const int index = axis == Axis::StartTime ? 1 : 0;
    if (axisBox->currentIndex() != index)
        axisBox->setCurrentIndex(index); // comes back here
    else
        redraw();
}

void TrendChart::setRuns(const QString& sample, const std::vector<StoredRun>& runs) {
    sample_ = sample;
    points_.clear();
    for (const StoredRun& run : runs) {
        const RunDocument& d = run.document;
        // A mean that is not finite would spoil the limits and the y range, and a run without a
        // valid start has no place in the sort or on the time axis.
        if (d.sample != sample || !std::isfinite(d.results.mean) || !d.start.isValid())
            continue;
        // The order and the flag are placeholders: the one needs the sorted list, the other the
        // limits of all the runs.
        points_.push_back({run.id, 0, d.start, d.results.mean, false});
    }
    // Stable, so runs with the same start time keep the order they were given in, and so their
    // numbers.
    std::stable_sort(points_.begin(), points_.end(),
                     [](const Point& a, const Point& b) { return a.start < b.start; });
    std::vector<double> means;
    for (const Point& p : points_)
        means.push_back(p.mean);
    // Every run shown counts towards the limits, including those that are then found to lie
    // outside them.
    limits_ = ControlLimits::of(means);
    int order = 0;
    for (Point& p : points_) {
        p.order = ++order;
        p.outside = limits_.outside(p.mean);
    }
    redraw();
}

// Two points at the same height fix a horizontal line that crosses the whole plot, so the x values
// 0 and 1 matter only in being different. A value that is not finite hides the line.
void TrendChart::placeLine(QCPItemStraightLine* line, double value) {
    line->setVisible(std::isfinite(value));
    if (!std::isfinite(value))
        return;
    line->point1->setCoords(0, value);
    line->point2->setCoords(1, value);
}

// Expects first <= last, in seconds since the epoch. Runs 1000 s apart get 50 s of room at each
// end, so the axis spans 1100 s and its ticks show seconds; a lone run gets an axis of 120 s.
void TrendChart::fitTimeAxis(double first, double last) {
    const double pad = last > first ? (last - first) * margin : loneRunSeconds;
    const double span = last - first + 2 * pad;
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setTickCount(tickCount);
    for (const TimeFormat& f : timeFormats)
        if (span <= f.span) {
            ticker->setDateTimeFormat(QString::fromLatin1(f.format));
            break;
        }
    plot->xAxis->setTicker(ticker);
    plot->xAxis->setRange(first - pad, last + pad);
    // The day of a chart within one day is said once, in the label.
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(qint64((first - pad) * 1000));
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(qint64((last + pad) * 1000));
    // The finest format leaves the date out of the ticks, so the label gives it when both padded
    // ends fall on the same day.
    plot->xAxis->setLabel(span <= timeFormats[0].span && from.date() == to.date()
                              ? QStringLiteral("Start of the run on ") +
                                    from.toString(QStringLiteral("yyyy-MM-dd"))
                              : QStringLiteral("Start of the run"));
}

void TrendChart::redraw() {
    const bool byTime = axis_ == Axis::StartTime;
    QVector<double> x, y, outX, outY;
    for (const Point& p : points_) {
        const double key = byTime ? secondsOf(p.start) : double(p.order);
        x << key;
        y << p.mean;
        if (p.outside) {
            outX << key;
            outY << p.mean;
        }
    }
    // The last argument promises keys already sorted. points_ is in order of start time, so the
    // keys ascend along either axis.
    insideGraph->setData(x, y, true);
    outsideGraph->setData(outX, outY, true);
    placeLine(centreLine, limits_.mean);
    placeLine(upperLine, limits_.upper);
    placeLine(lowerLine, limits_.lower);
    if (byTime && points_.empty()) {
        // The last weeks, rather than an axis at the epoch.
        const double now = secondsOf(QDateTime::currentDateTime());
        fitTimeAxis(now - emptyDays * 86400.0, now);
    } else if (byTime) {
        // The keys are sorted, so the ends are the first and last run. The branch above has taken
        // the empty case, in which front() and back() would be invalid.
        fitTimeAxis(x.front(), x.back());
    } else {
        auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
        ticker->setTickStep(1);
        // With many runs the step grows only in whole multiples of 1, so no tick falls between two
        // runs.
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
        plot->xAxis->setTicker(ticker);
        plot->xAxis->setLabel(QStringLiteral("Run, oldest first"));
        // Half a step of room keeps the end markers clear of the frame: five runs give 0.5 to 5.5,
        // and no runs give 0.5 to 1.5.
        plot->xAxis->setRange(0.5, std::max<double>(1, double(points_.size())) + 0.5);
    }
    // Without runs the y axis keeps the range it had.
    if (!points_.empty()) {
        double low = *std::min_element(y.begin(), y.end());
        double high = *std::max_element(y.begin(), y.end());
        // The limits widen the range so that their lines are in view even when every run lies well
        // within them.
        if (limits_.hasLimits()) {
            low = std::min(low, limits_.lower);
            high = std::max(high, limits_.upper);
        }
        // Values from 99 to 101 get 0.16 of room at each end. With no spread the room is one
        // percent of the value but at least 1, so a lone mean of 250 gets 2.5 and one of 20 gets
        // 1; the range is never empty.
        const double room =
            high > low ? (high - low) * 0.08 : std::max(std::fabs(high) * 0.01, 1.0);
        plot->yAxis->setRange(low - room, high + room);
    }
    summary->setText(summaryText());
    outsideList->setText(outsideText());
    outsideList->setVisible(!outsideList->text().isEmpty());
    // Queued, so several redraws in one pass of the event loop cost a single replot.
    plot->replot(QCustomPlot::rpQueuedReplot);
}

QString TrendChart::summaryText() const {
    if (sample_.isEmpty())
        return QStringLiteral("Choose a sample to see the trend of its runs.");
    if (points_.empty())
        return QStringLiteral("No run of \"%1\" with a result is shown.").arg(sample_);
    // With fewer runs than limits need there is no spread to take the digits from, so the mean
    // alone sets them.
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
    // The three texts are filled in together as %1 to %3, which leaves %4 for the count in the
    // next call.
    return head + QStringLiteral(", \u03C3 %1, limits %2 to %3 (mean \u00B1 3\u03C3); "
                                 "%4 outside")
                      .arg(format.withUnit(limits_.sigma, perSquare),
                           format.withUnit(limits_.lower, perSquare),
                           format.withUnit(limits_.upper, perSquare))
                      .arg(outside);
}

QString TrendChart::outsideText() const {
    // The limits' own format: a run outside reads against them digit for digit.
    const SpreadFormat format =
        SpreadFormat::of({limits_.lower, limits_.mean, limits_.upper}, {limits_.sigma});
    QStringList lines;
    // points_ is sorted, so the list reads oldest first. A flagged run that is not above the upper
    // limit is reported as below the lower one.
    for (const Point& p : points_)
        if (p.outside)
            lines << QStringLiteral("run %1, %2: %3 (%4 the limits)")
                         .arg(p.order)
                         .arg(RunTableModel::timeText(p.start), format.withUnit(p.mean, perSquare),
                              p.mean > limits_.upper ? QStringLiteral("above")
                                                     : QStringLiteral("below"));
    // The empty string tells redraw to hide the label.
    return lines.isEmpty()
               ? QString()
               : QStringLiteral("Outside the limits: ") + lines.join(QStringLiteral("; "));
}
