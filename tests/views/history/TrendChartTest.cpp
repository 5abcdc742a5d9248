// SPDX-License-Identifier: MIT
// The control chart of a check standard: centre line and limits against
// arithmetic done here (sample standard deviation of the run means), the
// runs beyond a limit marked, and the runs that do not belong left out.
#include "views/history/TrendChart.h"

#include "HistoryRuns.h"
#include "views/history/ControlLimits.h"

#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <qcustomplot.h>

namespace {

using fpp::test::historyRun;
using fpp::test::labTime;

double nan() {
    return std::numeric_limits<double>::quiet_NaN();
}

TEST(ControlLimits, CentreAndThreeSampleDeviationsEitherSide) {
    struct Case {
        std::vector<double> means;
        double mean, sigma; // worked out by hand; NaN: none
    };
    const Case cases[] = {
        {{}, nan(), nan()},
        {{7.0}, 7.0, nan()},
        // Mean 2; squares 1 + 0 + 1 = 2 over n - 1 = 2: sigma 1.
        {{1.0, 2.0, 3.0}, 2.0, 1.0},
        // Mean 40 / 8 = 5; squares 9+1+1+1+0+0+4+16 = 32 over 7.
        {{2, 4, 4, 4, 5, 5, 7, 9}, 5.0, std::sqrt(32.0 / 7.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.means.size());
        const ControlLimits l = ControlLimits::of(c.means);
        EXPECT_EQ(l.count, static_cast<int>(c.means.size()));
        if (std::isnan(c.mean)) {
            EXPECT_TRUE(std::isnan(l.mean));
        } else {
            EXPECT_DOUBLE_EQ(l.mean, c.mean);
        }
        if (std::isnan(c.sigma)) {
            EXPECT_TRUE(std::isnan(l.sigma));
            EXPECT_FALSE(l.hasLimits());
            EXPECT_FALSE(l.outside(1e9));
            continue;
        }
        EXPECT_DOUBLE_EQ(l.sigma, c.sigma);
        EXPECT_DOUBLE_EQ(l.lower, c.mean - 3 * c.sigma);
        EXPECT_DOUBLE_EQ(l.upper, c.mean + 3 * c.sigma);
    }
    // On a limit is inside; just beyond either is outside.
    const ControlLimits l = ControlLimits::of({1.0, 2.0, 3.0}); // limits -1 and 5
    EXPECT_FALSE(l.outside(5.0));
    EXPECT_FALSE(l.outside(-1.0));
    EXPECT_TRUE(l.outside(5.0001));
    EXPECT_TRUE(l.outside(-1.0001));
}

class TrendChartTest : public ::testing::Test {
protected:
    // Twenty runs of a check standard a day apart near 50 ohm per square, one
    // of them (the 13th) at 51.5; the runs are handed over newest first, as
    // the catalogue lists them.
    void SetUp() override {
        for (int i = 0; i < 20; ++i) {
            const double mean = i == 12 ? 51.5 : 50.0 + spread[i % 10];
            means.push_back(mean);
            StoredRun run;
            run.id = 100 + i;
            // Two repeats whose mean is the run's mean.
            run.document = historyRun(QStringLiteral("Check standard"), QStringLiteral("ana"),
                                      labTime(24.0 * i), {mean - 0.01, mean + 0.01});
            runs.insert(runs.begin(), run);
        }
    }

    static constexpr double spread[10] = {0.0, 0.1, -0.1, 0.2, -0.2, 0.05, -0.05, 0.15, -0.15, 0.0};
    std::vector<double> means; // oldest first
    std::vector<StoredRun> runs;
    TrendChart chart;
};

TEST_F(TrendChartTest, LimitsAreTheMeanPlusMinusThreeSampleSigmasAndTheOutlierIsMarked) {
    chart.setRuns(QStringLiteral("Check standard"), runs);

    double sum = 0;
    for (double m : means)
        sum += m;
    const double mean = sum / 20;
    double squares = 0;
    for (double m : means)
        squares += (m - mean) * (m - mean);
    const double sigma = std::sqrt(squares / 19); // sample deviation, n - 1
    const ControlLimits& l = chart.limits();
    EXPECT_EQ(l.count, 20);
    EXPECT_NEAR(l.mean, mean, 1e-12);
    EXPECT_NEAR(l.sigma, sigma, 1e-12);
    EXPECT_NEAR(l.upper, mean + 3 * sigma, 1e-12);
    EXPECT_NEAR(l.lower, mean - 3 * sigma, 1e-12);
    // 51.5 lies beyond the upper limit (about 50.08 + 3 x 0.35); every other
    // run is within 0.3 of 50.
    ASSERT_GT(51.5, mean + 3 * sigma);
    ASSERT_LT(50.2, mean + 3 * sigma);
    ASSERT_GT(49.8, mean - 3 * sigma);

    ASSERT_EQ(chart.points().size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chart.points()[i].id, static_cast<qint64>(100 + i)); // oldest first
        EXPECT_NEAR(chart.points()[i].mean, means[i], 1e-12);
        EXPECT_EQ(chart.points()[i].outside, i == 12);
    }
    // Drawn: every mean on the line, the one outside again as a marker, and
    // the three horizontal lines at the centre and the limits.
    EXPECT_EQ(chart.insideGraph->dataCount(), 20);
    ASSERT_EQ(chart.outsideGraph->dataCount(), 1);
    EXPECT_DOUBLE_EQ(chart.outsideGraph->data()->at(0)->value, 51.5);
    // In run order the 13th run is at 13; over time at its start.
    EXPECT_DOUBLE_EQ(chart.outsideGraph->data()->at(0)->key, 13.0);
    chart.setAxis(TrendChart::Axis::StartTime);
    EXPECT_DOUBLE_EQ(chart.outsideGraph->data()->at(0)->key,
                     static_cast<double>(labTime(24.0 * 12).toMSecsSinceEpoch()) / 1000.0);
    const std::pair<QCPItemStraightLine*, double> lines[] = {{chart.centreLine, mean},
                                                             {chart.upperLine, mean + 3 * sigma},
                                                             {chart.lowerLine, mean - 3 * sigma}};
    for (const auto& [line, value] : lines) {
        EXPECT_TRUE(line->visible());
        EXPECT_NEAR(line->point1->coords().y(), value, 1e-12);
        EXPECT_NEAR(line->point2->coords().y(), value, 1e-12);
    }
    EXPECT_TRUE(chart.summary->text().contains(QStringLiteral("20 run(s)")));
    EXPECT_TRUE(chart.summary->text().contains(QStringLiteral("1 outside")));
    // Listed under the chart with its place, time and mean: sigma is about
    // 0.35, so the mean shows to two decimals.
    ASSERT_TRUE(chart.outsideList->isVisibleTo(&chart));
    EXPECT_EQ(
        chart.outsideList->text(),
        QStringLiteral("Outside the limits: run 13, %1: 51.50 \u03A9/square (above the limits)")
            .arg(labTime(24.0 * 12).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

// Three runs a tenth of a milliohm per square apart: mean 95.3021, sample
// sigma sqrt((1e-8 + 0 + 1e-8) / 2) = 1e-4, limits 95.3018 and 95.3024, each
// to the fifth decimal that two digits of sigma need; the axis's ticks as
// distinct.
TEST(TrendChartDigits, LimitsAndTicksTellCloseRunsApart) {
    std::vector<StoredRun> close;
    const double means[] = {95.3020, 95.3021, 95.3022};
    for (int i = 0; i < 3; ++i) {
        StoredRun run;
        run.id = 1 + i;
        run.document = historyRun(QStringLiteral("Film"), QStringLiteral("ana"), labTime(i),
                                  {means[i] - 1e-6, means[i] + 1e-6});
        close.insert(close.begin(), run);
    }
    TrendChart chart;
    chart.resize(600, 400);
    chart.setRuns(QStringLiteral("Film"), close);
    const QString text = chart.summary->text();
    EXPECT_TRUE(text.contains(QStringLiteral("mean 95.30210 \u03A9/square, "
                                             "\u03C3 0.00010 \u03A9/square, "
                                             "limits 95.30180 \u03A9/square to "
                                             "95.30240 \u03A9/square")))
        << text.toStdString();
    chart.plot->replot(QCustomPlot::rpImmediateRefresh);
    const QVector<QString> labels = chart.plot->yAxis->tickVectorLabels();
    ASSERT_GE(labels.size(), 3);
    for (int i = 1; i < labels.size(); ++i)
        EXPECT_NE(labels[i], labels[i - 1]) << labels[i].toStdString();
}

TEST_F(TrendChartTest, OtherSamplesAndRunsWithoutAResultAreLeftOut) {
    StoredRun other;
    other.id = 1;
    other.document = historyRun(QStringLiteral("Film A"), QStringLiteral("bo"), labTime(5), {900});
    StoredRun failed;
    failed.id = 2;
    failed.document =
        historyRun(QStringLiteral("Check standard"), QStringLiteral("bo"), labTime(6), {});
    std::vector<StoredRun> mixed = runs;
    mixed.push_back(other);
    mixed.push_back(failed);
    chart.setRuns(QStringLiteral("Check standard"), mixed);
    EXPECT_EQ(chart.points().size(), 20u);
    for (const auto& p : chart.points())
        EXPECT_GE(p.id, 100);
}

TEST_F(TrendChartTest, OneRunHasACentreButNoLimits) {
    chart.setRuns(QStringLiteral("Check standard"), {runs.back()});
    EXPECT_EQ(chart.points().size(), 1u);
    EXPECT_NEAR(chart.limits().mean, means.front(), 1e-12);
    EXPECT_FALSE(chart.limits().hasLimits());
    EXPECT_FALSE(chart.points()[0].outside);
    EXPECT_TRUE(chart.centreLine->visible());
    EXPECT_FALSE(chart.upperLine->visible());
    EXPECT_FALSE(chart.lowerLine->visible());
    EXPECT_EQ(chart.outsideGraph->dataCount(), 0);

    chart.setRuns(QString(), runs);
    EXPECT_TRUE(chart.points().empty());
    EXPECT_FALSE(chart.centreLine->visible());
}

// Labels of the ticks a replot of the chart at a screen's size gives.
QVector<QString> xLabels(TrendChart& chart) {
    chart.resize(800, 400);
    chart.plot->replot();
    return chart.plot->xAxis->tickVectorLabels();
}

bool distinct(QVector<QString> labels) {
    std::sort(labels.begin(), labels.end());
    return std::adjacent_find(labels.begin(), labels.end()) == labels.end();
}

// Five runs of a check standard two minutes apart: in run order the axis
// holds runs 1 to 5 and half a step either side; over time it spans the
// eight minutes with a little room, every tick a label of its own.
TEST(TrendChartAxis, FitsTheRunsShownInRunOrderAndInTime) {
    std::vector<StoredRun> runs;
    const double means[] = {95.3020, 95.3022, 95.3024, 95.3021, 95.3023};
    for (int i = 0; i < 5; ++i) {
        StoredRun run;
        run.id = i + 1;
        run.document = historyRun(QStringLiteral("Std"), QStringLiteral("ana"),
                                  labTime(i * 2.0 / 60.0), {means[i]});
        runs.push_back(run);
    }
    TrendChart chart;
    chart.setRuns(QStringLiteral("Std"), runs);
    ASSERT_EQ(chart.axis(), TrendChart::Axis::RunOrder);
    EXPECT_DOUBLE_EQ(chart.plot->xAxis->range().lower, 0.5);
    EXPECT_DOUBLE_EQ(chart.plot->xAxis->range().upper, 5.5);
    EXPECT_EQ(xLabels(chart), (QVector<QString>{"1", "2", "3", "4", "5"}));

    chart.axisBox->setCurrentIndex(1); // "Start time", as a user picks it
    ASSERT_EQ(chart.axis(), TrendChart::Axis::StartTime);
    const double first = double(labTime(0).toMSecsSinceEpoch()) / 1000.0;
    const double last = first + 8 * 60;
    const QCPRange range = chart.plot->xAxis->range();
    EXPECT_LE(range.lower, first);
    EXPECT_GE(range.upper, last);
    // No more than a tenth of the span either side.
    EXPECT_GE(range.lower, first - 48);
    EXPECT_LE(range.upper, last + 48);
    const QVector<QString> labels = xLabels(chart);
    EXPECT_GE(labels.size(), 3);
    EXPECT_TRUE(distinct(labels)) << qPrintable(
        QStringList(labels.toList()).join(QLatin1Char(',')));
    // The y axis too: ticks 0.0001 apart read apart, each as the value it marks.
    const QVector<QString> yLabels = chart.plot->yAxis->tickVectorLabels();
    const QVector<double> yTicks = chart.plot->yAxis->tickVector();
    EXPECT_TRUE(distinct(yLabels))
        << qPrintable(QStringList(yLabels.toList()).join(QLatin1Char(',')));
    ASSERT_EQ(yLabels.size(), yTicks.size());
    for (int i = 0; i < yTicks.size(); ++i)
        EXPECT_NEAR(yLabels[i].toDouble(), yTicks[i], 1e-9) << qPrintable(yLabels[i]);
}

// Limits with the digits their spread needs. Means 95.3020, 95.3022,
// 95.3024: mean 95.3022, squares 4e-8 + 0 + 4e-8 over 2, sigma 0.0002, so
// the limits 95.3016 and 95.3028 show to the second digit of sigma (five
// decimals), never both as "95.3".
// Ticks a quarter apart (45.00, 45.25, ...) read as the values they mark,
// not rounded to one decimal (45.3 for 45.25).
TEST(TrendChartAxis, TickLabelsReadAsTheirValues) {
    TrendChart chart;
    chart.resize(800, 400);
    chart.plot->yAxis->setRange(44.6, 46.1);
    chart.plot->replot();
    const QVector<QString> labels = chart.plot->yAxis->tickVectorLabels();
    const QVector<double> ticks = chart.plot->yAxis->tickVector();
    ASSERT_GE(ticks.size(), 3);
    for (int i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(labels[i].toDouble(), ticks[i], 1e-9) << qPrintable(labels[i]);
}

TEST(TrendChartLimits, AreWrittenWithTheDigitsTheSpreadNeeds) {
    std::vector<StoredRun> runs;
    const double means[] = {95.3020, 95.3022, 95.3024};
    for (int i = 0; i < 3; ++i) {
        StoredRun run;
        run.id = i + 1;
        run.document =
            historyRun(QStringLiteral("Std"), QStringLiteral("ana"), labTime(i), {means[i]});
        runs.push_back(run);
    }
    TrendChart chart;
    chart.setRuns(QStringLiteral("Std"), runs);
    const QString text = chart.summary->text();
    EXPECT_TRUE(text.contains(QStringLiteral("mean 95.30220 \u03A9/square"))) << qPrintable(text);
    // sigma in the limits' own format: the sample deviation of the three,
    // 0.0002, to its second digit.
    EXPECT_TRUE(text.contains(QStringLiteral("\u03C3 0.00020 \u03A9/square"))) << qPrintable(text);
    EXPECT_TRUE(
        text.contains(QStringLiteral("limits 95.30160 \u03A9/square to 95.30280 \u03A9/square")))
        << qPrintable(text);
    EXPECT_FALSE(chart.outsideList->isVisibleTo(&chart));
}

} // namespace
