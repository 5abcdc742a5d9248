// SPDX-License-Identifier: MIT
// The colour map as a reader takes it in: a palette whose lightness rises
// evenly, a scale labelled at both ends, colour only where measured sites
// support it, and labels that leave the map in view.
#include "tests/support/WaitFor.h"
#include "tests/views/map/RadialWafer.h"
#include "views/map/MapPalette.h"
#include "views/map/MapView.h"
#include "views/map/SampleMapPlot.h"

#include <QImage>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using fpp::test::pendingRadialWafer;
using views::MapView;

// CIE L* of an sRGB colour (D65), from its definition.
double lightness(QRgb c) {
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double y =
        0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
    return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : 24389.0 / 27 * y;
}

TEST(MapColourTest, PaletteLightnessRisesEvenlyFromEndToEnd) {
    QCPColorGradient palette = views::MapPalette::viridis();
    constexpr int n = 64;
    std::vector<double> l;
    for (int i = 0; i < n; ++i)
        l.push_back(lightness(palette.color(double(i) / (n - 1), QCPRange(0, 1))));
    // Dark to light, each step up by a similar amount (a rainbow's lightness
    // goes up and down).
    const double mean = (l.back() - l.front()) / (n - 1);
    EXPECT_GT(l.back() - l.front(), 60);
    for (int i = 1; i < n; ++i) {
        EXPECT_GT(l[std::size_t(i)] - l[std::size_t(i - 1)], 0.3 * mean) << i;
        EXPECT_LT(l[std::size_t(i)] - l[std::size_t(i - 1)], 2.5 * mean) << i;
    }
}

TEST(MapColourTest, ScaleIsLabelledAtBothEndsWithDistinctLabels) {
    MapView view;
    view.resize(1100, 620);
    view.show();
    MapSession map = pendingRadialWafer();
    const double values[] = {100.37, 100.52, 100.81, 101.02, 101.43, 101.96, 102.2, 102.71, 102.93};
    for (int i = 0; i < 9; ++i)
        map.recordMeasured(i, values[i], 0.01, 10);
    view.display(map);
    ASSERT_TRUE(fpp::test::waitFor([&] { return !view.plot()->gridPending(); }));
    view.plot()->replot();
    QCPAxis* axis = view.plot()->colorScale()->axis();
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    ASSERT_GE(ticks.size(), 3);
    EXPECT_DOUBLE_EQ(ticks.front(), 100.37);
    EXPECT_DOUBLE_EQ(ticks.back(), 102.93);
    EXPECT_EQ(labels.front(), QStringLiteral("100.37"));
    EXPECT_EQ(labels.back(), QStringLiteral("102.93"));
    for (int i = 1; i < labels.size(); ++i)
        EXPECT_NE(labels[i - 1], labels[i]);
    EXPECT_EQ(axis->label(), QStringLiteral("Sheet resistance (\u03A9/square)"));
}

// Three measured sites, the centre, (22.5, 0) and (0, 22.5): colour inside
// their triangle, none far beyond it; the grid arrives after display()
// has returned, computed on another thread.
TEST(MapColourTest, PaintsOnlyWhatTheMeasuredSitesEnclose) {
    MapView view;
    MapSession map = pendingRadialWafer();
    for (int i = 0; i < 3; ++i) {
        const MapSite& s = map.sites()[std::size_t(i)].site;
        map.recordMeasured(i, fpp::test::wafer::sheetResistance(s.x, s.y), 0.01, 10);
    }
    ASSERT_NEAR(map.sites()[1].site.x, 22.5, 1e-9);
    ASSERT_NEAR(map.sites()[2].site.y, 22.5, 1e-9);
    QSignalSpy ready(view.plot(), &views::SampleMapPlot::colourMapReady);
    view.display(map);
    EXPECT_TRUE(view.plot()->gridPending());
    EXPECT_EQ(ready.count(), 0);
    ASSERT_TRUE(fpp::test::waitFor([&] { return ready.count() > 0; }));
    QCPColorMapData* data = view.plot()->colorMap()->data();
    const auto cell = [&](double x, double y) {
        int key = 0, value = 0;
        data->coordToCell(x, y, &key, &value);
        return data->cell(key, value);
    };
    for (const auto& [x, y] : {std::pair{6.0, 6.0}, {15.0, 5.0}, {2.0, 18.0}})
        EXPECT_TRUE(std::isfinite(cell(x, y))) << x << ", " << y;
    // Inside the wafer, beyond the triangle by more than the sites' reach (3 mm).
    for (const auto& [x, y] : {std::pair{-30.0, -30.0}, {30.0, 0.0}, {20.0, 20.0}, {0.0, -20.0}})
        EXPECT_TRUE(std::isnan(cell(x, y))) << x << ", " << y;
    // Every site still reads its own value.
    for (int i = 0; i < 3; ++i) {
        const MapSite& s = map.sites()[std::size_t(i)].site;
        EXPECT_DOUBLE_EQ(cell(s.x, s.y), fpp::test::wafer::sheetResistance(s.x, s.y));
    }
}

// A 49-site wafer: its labels are drawn and cover a small part of it.
TEST(MapColourTest, LabelsLeaveADenseMapInView) {
    MapView view;
    view.resize(1100, 620);
    view.show();
    MapSession map(SampleShape::disc(100), MapPlan::disc(49, 100, 5, 0).sites, 1.27, 0,
                   QStringLiteral("49-site disc"));
    for (int i = 0; i < 49; ++i) {
        const MapSite& s = map.sites()[std::size_t(i)].site;
        map.recordMeasured(i, fpp::test::wafer::sheetResistance(s.x, s.y), 0.01, 10);
    }
    view.display(map);
    ASSERT_TRUE(fpp::test::waitFor([&] { return !view.plot()->gridPending(); }));
    views::SampleMapPlot* plot = view.plot();
    EXPECT_GE(plot->labels().size(), 25);
    const QImage with = plot->toPixmap().toImage();
    plot->labelLayer()->setVisible(false);
    const QImage without = plot->toPixmap().toImage();
    plot->labelLayer()->setVisible(true);
    ASSERT_EQ(with.size(), without.size());
    long changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            changed += with.pixel(x, y) != without.pixel(x, y);
    // The wafer's area in pixels: a 50 mm radius at the axes' scale.
    const double pxPerMm = plot->axisRect()->width() / plot->xAxis->range().size();
    const double wafer = M_PI * std::pow(50 * pxPerMm, 2);
    EXPECT_LT(changed / wafer, 0.08) << changed << " of " << wafer;
}

} // namespace
