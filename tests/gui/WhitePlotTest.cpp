// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/WhitePlot.h"

#include "gui/TeskorWidgets/BlueCurve.h"
#include "gui/TeskorWidgets/GreenCurve.h"
#include "gui/TeskorWidgets/RedCurve.h"
#include "gui/TeskorWidgets/SiAxisTicker.h"

#include <QMenu>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A plot with its curve, sized so ticks can be laid out.
struct PlotWithCurve {
    PlotWithCurve(const QString& xLabel, const QString& xUnit, const QString& yLabel,
                  const QString& yUnit)
        : plot(xLabel, xUnit, yLabel, yUnit), curve(new RedCurve(&plot)) {
        plot.resize(600, 400);
    }
    // Replots within the call, so ticks, labels and axis titles read right afterwards already
    // belong to the new data.
    void show(const QVector<double>& x, const QVector<double>& y) {
        curve->setData(x, y);
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }
    // Has to stay declared before curve: members are built in declaration order, and curve is
    // constructed on the address of plot.
    WhitePlot plot;
    RedCurve* curve; // owned by the plot
};

// The values are plotted against their index 0, 1, 2 and so on. The name becomes part of the
// test's name, so it must be unique within the suite and made of letters and digits.
struct PrefixCase {
    const char* name;
    const char* label;
    const char* unit;
    QVector<double> values;
    const char* expectedTitle;
};

class AxisPrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(AxisPrefix, TitleCarriesThePrefixOfTheRangeShown) {
    const PrefixCase& c = GetParam();
    PlotWithCurve p(QStringLiteral("Step"), QString(), QString::fromUtf8(c.label),
                    QString::fromUtf8(c.unit));
    QVector<double> x;
    for (int i = 0; i < c.values.size(); ++i)
        x << i;
    p.show(x, c.values);
    EXPECT_EQ(p.plot.yAxis->label(), QString::fromUtf8(c.expectedTitle));
    EXPECT_EQ(p.plot.xAxis->label(), QStringLiteral("Step")) << "a unitless axis keeps its label";
}

INSTANTIATE_TEST_SUITE_P(
    WhitePlot, AxisPrefix,
    ::testing::Values(
        PrefixCase{
            "Milli", "Measured Current", "A", {0.0012, 0.003, 0.0051}, "Measured Current (mA)"},
        PrefixCase{
            "Micro", "Measured Current", "A", {1.2e-6, 4.8e-6}, "Measured Current (\u00B5A)"},
        PrefixCase{"Negative", "Measured Current", "A", {-0.004, -0.001}, "Measured Current (mA)"},
        PrefixCase{"Plain", "Measured Voltage", "V", {0.5, 3.0}, "Measured Voltage (V)"},
        PrefixCase{"Kilo",
                   "Roror Uzezazezud",
                   "<font>&Omega;</font>/square",
                   {1200, 4700},
                   "Roror Uzezazezud (k\u03A9/square)"},
        PrefixCase{"Mega",
                   "Roror Uzezazezud",
                   "<font>&Omega;</font>/square",
                   {2.1e6, 2.3e6},
                   "Roror Uzezazezud (M\u03A9/square)"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(WhitePlot, TickLabelsAreScaledToTheTitlesPrefix) {
    PlotWithCurve p(QStringLiteral("Applied Voltage"), QStringLiteral("V"),
                    QStringLiteral("Measured Current"), QStringLiteral("A"));
    p.show({0.1, 0.2, 0.3, 0.4}, {0.0012, 0.0025, 0.0038, 0.0051});
    const QVector<QString> labels = p.plot.yAxis->tickVectorLabels();
    ASSERT_GE(labels.size(), 3);
    for (const QString& label : labels) {
        bool ok = false;
        const double value = label.toDouble(&ok);
        ASSERT_TRUE(ok) << label.toStdString();
        // The data run from 1.2 mA to 5.1 mA, so scaled labels land between 1 and 5.5; labels left
        // in amperes, such as 0.002, would miss the lower bound.
        EXPECT_GE(value, 1.0);
        EXPECT_LE(value, 5.5);
    }
    // The x data span 0.1 to 0.4 V: shown as 100 to 400 mV.
    EXPECT_EQ(p.plot.xAxis->label(), QStringLiteral("Applied Voltage (mV)"));
    EXPECT_GE(p.plot.xAxis->tickVectorLabels().back().toDouble(), 100.0);
}

// Sheet resistances that agree to the fifth decimal: each tick reads its own
// value, and no two read alike.
TEST(WhitePlot, TickLabelsOfANarrowRangeNeverRepeat) {
    const std::pair<double, double> ranges[] = {
        {95.30200, 95.30225}, {95.3021 - 4e-6, 95.3021 + 4e-6}, {-0.5, 0.5}, {0.0012, 0.00121}};
    for (const auto& [lower, upper] : ranges) {
        PlotWithCurve p(QStringLiteral("Measurement"), QString(),
                        QStringLiteral("Roror Uzezazezud"), QStringLiteral("Ω/square"));
        // The curve is given no data, so the axis keeps exactly the range set here instead of one
        // fitted to points.
        p.plot.yAxis->setRange(lower, upper);
        p.plot.replot(QCustomPlot::rpImmediateRefresh);
        const QVector<double> ticks = p.plot.yAxis->tickVector();
        const QVector<QString> labels = p.plot.yAxis->tickVectorLabels();
        ASSERT_GE(labels.size(), 3) << lower;
        // Ticks are in base units and labels in prefixed ones; the title tells which factor to
        // undo. The match is case-sensitive, so "(m" means milli and gives 0.001, and the other
        // titles here give 1.
        const double power =
            std::pow(10.0, p.plot.yAxis->label().contains(QStringLiteral("(m")) ? -3 : 0);
        const double step = (ticks[1] - ticks[0]) / power;
        for (int i = 0; i < labels.size(); ++i) {
            bool ok = false;
            const double shown = labels[i].toDouble(&ok);
            ASSERT_TRUE(ok) << labels[i].toStdString();
            // A thousandth of a tick step is allowed: with steps of 0.00005 the label may be off
            // by 0.00000005. Too few decimals would round the label further away than that.
            EXPECT_NEAR(shown, ticks[i] / power, step * 1e-3) << labels[i].toStdString();
            // Ticks ascend, so labels that read alike would stand side by side and comparing
            // neighbours finds them.
            if (i > 0) {
                EXPECT_NE(labels[i], labels[i - 1]) << lower;
            }
        }
    }
}

TEST(SiAxisTicker, DecimalsTellTheStepsApart) {
    const std::pair<double, int> cases[] = {{5, 0},   {1, 0},      {0.5, 1},     {0.25, 2},
                                            {0.2, 1}, {2.5e-5, 6}, {1e-5, 5},    {20, 0},
                                            {0.0, 0}, {-0.25, 2},  {1e-300, 15}, {0.1, 1}};
    for (const auto& [step, decimals] : cases)
        EXPECT_EQ(SiAxisTicker::decimalsForStep(step), decimals) << step;
}

// The title is rebuilt from the new range on each replot: 0.002 gives exponent -3, then 3e-6 gives
// -6, on the same plot object.
TEST(WhitePlot, PrefixFollowsTheDataWhenItChangesScale) {
    PlotWithCurve p(QStringLiteral("Step"), QString(), QStringLiteral("Measured Current"),
                    QStringLiteral("A"));
    p.show({1, 2}, {0.001, 0.002});
    EXPECT_EQ(p.plot.yAxis->label(), QStringLiteral("Measured Current (mA)"));
    p.show({1, 2}, {2e-6, 3e-6});
    EXPECT_EQ(p.plot.yAxis->label(), QStringLiteral("Measured Current (\u00B5A)"));
}

struct ExponentCase {
    double magnitude;
    int exponent;
};

// 0.000999 lies below 0.001 and so drops to -6, shown as 999 micro. Magnitudes beyond the known
// prefixes are held at -24 and 24, and zero, NaN and infinity give 0, the base unit without
// prefix.
TEST(SiAxisTicker, ExponentIsTheMultipleOfThreeBelowTheMagnitude) {
    const ExponentCase cases[] = {
        {0.0051, -3},
        {0.001, -3},
        {0.000999, -6},
        {1.0, 0},
        {999.0, 0},
        {1000.0, 3},
        {4700.0, 3},
        {1e-30, -24},
        {1e30, 24},
        {0.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiAxisTicker::exponentFor(c.magnitude), c.exponent) << c.magnitude;
    EXPECT_EQ(SiAxisTicker::prefixFor(-6), QStringLiteral("\u00B5"));
    EXPECT_EQ(SiAxisTicker::prefixFor(0), QString());
    EXPECT_EQ(SiAxisTicker::prefixFor(3), QStringLiteral("k"));
}

// The decimal powers as literals, the nearest doubles to them: a pow() an ulp
// above 10^-3 put 0.001 A under the micro prefix.
constexpr ExponentCase powers[] = {
    {1e-24, -24}, {1e-21, -21}, {1e-18, -18}, {1e-15, -15}, {1e-12, -12}, {1e-9, -9},
    {1e-6, -6},   {1e-3, -3},   {1.0, 0},     {1e3, 3},     {1e6, 6},     {1e9, 9},
    {1e12, 12},   {1e15, 15},   {1e18, 18},   {1e21, 21},   {1e24, 24},
};

TEST(SiAxisTicker, EachPowerOf1000OpensItsPrefix) {
    for (const auto& p : powers) {
        EXPECT_EQ(SiAxisTicker::exponentFor(p.magnitude), p.exponent) << p.magnitude;
        // Just under a power the previous prefix applies, three lower: 1000 has 3, its lower
        // neighbour 0. Under 1e-24 there is no smaller prefix, so max keeps -24 instead of -27.
        const int below = std::max(p.exponent - 3, -24);
        EXPECT_EQ(SiAxisTicker::exponentFor(std::nextafter(p.magnitude, 0.0)), below)
            << "just below " << p.magnitude;
    }
    const char* const prefixes[] = {"y", "z", "a", "f", "p", "n", "\u00B5", "m", "",
                                    "k", "M", "G", "T", "P", "E", "Z",      "Y"};
    // Index 8 is -24 + 24 = 0, the empty base prefix; index 0 is -24 and index 16 is 24.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(SiAxisTicker::prefixFor(-24 + 3 * i), QString::fromUtf8(prefixes[i]));
}

struct RangeCase {
    double lower;
    double upper;
    const char* title; // UTF-8
};

// A range ending on a power of 1000 takes that power's prefix, and its tick
// labels are scaled by exactly that power: none beyond 1, the outermost
// from 0.5 on.
TEST(WhitePlot, RangeEndingOnAPowerOf1000TakesItsPrefix) {
    const RangeCase cases[] = {
        {0.0, 0.001, "Measured Current (mA)"},
        {-0.001, 0.0, "Measured Current (mA)"}, // the lower end sets the prefix
        {0.0, 1e-6, "Measured Current (\u00B5A)"},
        {0.0, 1e-21, "Measured Current (zA)"},
        {0.0, 1e-18, "Measured Current (aA)"},
        {0.0, 1000.0, "Measured Current (kA)"},
    };
    for (const RangeCase& c : cases) {
        PlotWithCurve p(QStringLiteral("Step"), QString(), QStringLiteral("Measured Current"),
                        QStringLiteral("A"));
        p.plot.yAxis->setRange(c.lower, c.upper);
        p.plot.replot(QCustomPlot::rpImmediateRefresh);
        EXPECT_EQ(p.plot.yAxis->label(), QString::fromUtf8(c.title)) << c.upper;
        const QVector<QString> labels = p.plot.yAxis->tickVectorLabels();
        ASSERT_GE(labels.size(), 2) << c.upper;
        double outermost = 0.0;
        for (const QString& label : labels) {
            bool ok = false;
            // The magnitude is taken so that the range from -0.001 to 0 is held to the same limits
            // as its mirror image.
            const double value = std::abs(label.toDouble(&ok));
            ASSERT_TRUE(ok) << label.toStdString();
            EXPECT_LE(value, 1.0) << label.toStdString() << " on " << c.upper;
            outermost = std::max(outermost, value);
        }
        // Together with the limit of 1 this pins the factor: for 0 to 0.001 A, scaling by micro
        // would show up to 1000, and no scaling would stay at 0.001.
        EXPECT_GE(outermost, 0.5) << c.upper;
    }
}

// A title without a unit gets no parentheses; with one, the prefix stands directly before the
// unit. plainUnit removes tags and resolves the entity, which leaves the bare omega character.
TEST(WhitePlot, AxisTitleAndUnitText) {
    EXPECT_EQ(WhitePlot::axisTitle(QStringLiteral("Measurement"), QString()),
              QStringLiteral("Measurement"));
    EXPECT_EQ(WhitePlot::axisTitle(QStringLiteral("Measured Current"), QStringLiteral("A"),
                                   QStringLiteral("m")),
              QStringLiteral("Measured Current (mA)"));
    EXPECT_EQ(WhitePlot::plainUnit(QStringLiteral("<font>&Omega;</font>/square")),
              QStringLiteral("\u03A9/square"));
}

TEST(WhitePlot, IsAWhiteBoxedPlotWithGridAndTitle) {
    WhitePlot plot(QStringLiteral("Applied Voltage"), QStringLiteral("V"),
                   QStringLiteral("Measured Current"), QStringLiteral("A"));
    plot.setTitle(QStringLiteral("Applied Voltage vs Measured Current"));
    plot.resize(400, 300);
    EXPECT_EQ(plot.title(), QStringLiteral("Applied Voltage vs Measured Current"));
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        EXPECT_EQ(axis->labelFont().pointSize(), 12);
        EXPECT_EQ(axis->tickLabelFont().pointSize(), 10);
        EXPECT_EQ(axis->tickLabelPadding(), 5);
        EXPECT_TRUE(axis->grid()->visible());
        EXPECT_EQ(axis->tickLabelColor(), QColor(Qt::black));
    }
    for (QCPAxis* axis : {plot.xAxis2, plot.yAxis2}) {
        EXPECT_TRUE(axis->visible());
        EXPECT_FALSE(axis->tickLabels());
    }
    const QImage image = plot.toPixmap(400, 300).toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
}

TEST(WhitePlot, ContextMenuOffersViewAllAndExportsButNoPlotOptions) {
    WhitePlot plot;
    QMenu menu;
    plot.fillContextMenu(menu);
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << action->text();
    // The empty text is the separator, an action too, so the comparison fixes its place as well as
    // the order of the entries.
    EXPECT_EQ(texts, (QStringList{"View All", "", "Export PNG\u2026", "Export PDF\u2026",
                                  "Export CSV\u2026"}));
}

TEST(WhitePlot, ViewAllBringsTheDataBackAfterPanning) {
    PlotWithCurve p(QStringLiteral("x"), QString(), QStringLiteral("y"), QString());
    p.show({1, 2, 3}, {10, 20, 30});
    // Both ranges are moved clear of the data, so the checks after viewAll can't pass by leftover
    // overlap.
    p.plot.xAxis->setRange(100, 200);
    p.plot.yAxis->setRange(-50, -40);
    p.plot.viewAll();
    EXPECT_TRUE(p.plot.xAxis->range().contains(1) && p.plot.xAxis->range().contains(3));
    EXPECT_TRUE(p.plot.yAxis->range().contains(10) && p.plot.yAxis->range().contains(30));
}

TEST(WhitePlot, CsvHoldsTheCurveUnderAHeaderOfBaseUnitTitles) {
    PlotWithCurve p(QStringLiteral("Applied Voltage"), QStringLiteral("V"),
                    QStringLiteral("Measured Current"), QStringLiteral("A"));
    p.show({0.1, 0.2}, {0.001, 0.0025});
    // Values and titles stay in base units although the axis is titled in milli: 0.0025 A isn't
    // written as 2.5. The last row ends in CR LF like the others.
    EXPECT_EQ(p.plot.csvText(), QStringLiteral("Applied Voltage (V),Measured Current (A)\r\n"
                                               "0.1,0.001\r\n0.2,0.0025\r\n"));
}

// ---- Curves -------------------------------------------------------------------

struct CurveCase {
    const char* name;
    // Builds the curve on the plot it is given; the plot owns the result, so the test never
    // deletes it.
    std::function<ColouredCurve*(QCustomPlot*)> make;
    QColor colour;
};

class CurveStyle : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveStyle, IsATwoPixelLineThroughTenPixelFilledCircles) {
    WhitePlot plot;
    const ColouredCurve* curve = GetParam().make(&plot);
    EXPECT_EQ(curve->pen().color(), GetParam().colour);
    EXPECT_DOUBLE_EQ(curve->pen().widthF(), 2.0);
    EXPECT_EQ(curve->pen().style(), Qt::SolidLine);
    EXPECT_EQ(curve->lineStyle(), QCPGraph::lsLine);
    const QCPScatterStyle symbol = curve->scatterStyle();
    EXPECT_EQ(symbol.shape(), QCPScatterStyle::ssCircle);
    EXPECT_DOUBLE_EQ(symbol.size(), 10.0);
    EXPECT_EQ(symbol.pen().color(), GetParam().colour);
    EXPECT_DOUBLE_EQ(symbol.pen().widthF(), 1.0);
    EXPECT_EQ(symbol.brush().color(), GetParam().colour);
    EXPECT_EQ(plot.graphCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, CurveStyle,
    ::testing::Values(
        CurveCase{"Red", [](QCustomPlot* p) { return new RedCurve(p); }, QColor(172, 27, 44)},
        CurveCase{"Blue", [](QCustomPlot* p) { return new BlueCurve(p); }, QColor(57, 73, 156)},
        CurveCase{"Green", [](QCustomPlot* p) { return new GreenCurve(p); }, QColor(0, 150, 67)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ColouredCurve, SetDataReplacesRescalesAndEmptyClears) {
    PlotWithCurve p(QStringLiteral("x"), QString(), QStringLiteral("y"), QString());
    p.show({0, 1, 2}, {5, 6, 7});
    EXPECT_EQ(p.curve->dataCount(), 3);
    p.show({10, 20}, {-3, 3});
    ASSERT_EQ(p.curve->dataCount(), 2) << "replaced, not appended";
    EXPECT_DOUBLE_EQ(p.curve->data()->at(0)->key, 10);
    EXPECT_DOUBLE_EQ(p.curve->data()->at(1)->value, 3);
    EXPECT_TRUE(p.plot.xAxis->range().contains(10) && p.plot.xAxis->range().contains(20));
    // Points left at 0 to 2 beside 10 and 20 would stretch the axis to a width of at least 20.
    EXPECT_LT(p.plot.xAxis->range().size(), 20.0) << "the old data no longer counts";
    EXPECT_TRUE(p.plot.yAxis->range().contains(-3) && p.plot.yAxis->range().contains(3));

    // Empty vectors are valid input and clear the curve instead of leaving the previous two
    // points.
    p.show({}, {});
    EXPECT_EQ(p.curve->dataCount(), 0);
}

TEST(ColouredCurve, KeepsPointsOfADescendingRampInKeyOrder) {
    PlotWithCurve p(QStringLiteral("x"), QString(), QStringLiteral("y"), QString());
    p.show({-0.01, -0.02, -0.03}, {-1, -2, -3});
    ASSERT_EQ(p.curve->dataCount(), 3);
    // The keys arrive as -0.01, -0.02, -0.03 and are stored ascending, so the last one given comes
    // first, still paired with its own value -3.
    EXPECT_DOUBLE_EQ(p.curve->data()->at(0)->key, -0.03);
    EXPECT_DOUBLE_EQ(p.curve->data()->at(0)->value, -3);
}

} // namespace
