// SPDX-License-Identifier: MIT
#include "views/map/MapInterpolation.h"

#include "tests/views/map/RadialWafer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using views::MapInterpolation;
using views::MapSample;

std::vector<MapSample> nineSites(const std::function<double(double, double)>& value) {
    std::vector<MapSample> s;
    for (const MapSite& site : MapPlan::disc(9, 100, 5, 0).sites)
        s.push_back({site.x, site.y, value(site.x, site.y)});
    return s;
}

TEST(MapInterpolationTest, InverseDistanceWeighsBySquaredDistance) {
    const std::vector<MapSample> two{{0, 0, 100}, {10, 0, 110}};
    EXPECT_DOUBLE_EQ(MapInterpolation::inverseDistance(two, 10, 0), 110);
    EXPECT_DOUBLE_EQ(MapInterpolation::inverseDistance(two, 5, 0), 105);
    // 2.5 mm from the first, 7.5 mm from the second: weights 1/6.25 and
    // 1/56.25, so (100 * 9 + 110) / 10.
    EXPECT_DOUBLE_EQ(MapInterpolation::inverseDistance(two, 2.5, 0), 101);
    // Two sites, or sites on one line, carry no spline: weighting instead.
    for (const auto& samples : {two, {{0, 0, 100}, {10, 0, 110}, {20, 0, 100}}}) {
        const MapInterpolation surface(samples);
        EXPECT_FALSE(surface.isSpline());
        EXPECT_DOUBLE_EQ(surface.at(2.5, 0), MapInterpolation::inverseDistance(samples, 2.5, 0));
    }
    EXPECT_TRUE(std::isnan(MapInterpolation({}).at(0, 0)));
}

TEST(MapInterpolationTest, SplineReproducesAPlaneAndPassesThroughEverySite) {
    // A linear gradient: 0.1 ohm/square per mm along x, -0.05 along y.
    const auto plane = [](double x, double y) { return 100 + 0.1 * x - 0.05 * y; };
    const MapInterpolation flat(nineSites(plane));
    ASSERT_TRUE(flat.isSpline());
    for (const auto& [x, y] : {std::pair{10.0, 5.0}, {-30.0, 12.5}, {3.3, -40.0}})
        EXPECT_NEAR(flat.at(x, y), plane(x, y), 1e-9) << x << ", " << y;

    const auto sites = nineSites(fpp::test::wafer::sheetResistance);
    const MapInterpolation radial(sites);
    for (const MapSample& s : sites)
        EXPECT_NEAR(radial.at(s.x, s.y), s.value, 1e-9);
    // Between the outer sites, on the same 45 mm ring, the profile has
    // 104.05; the spline comes within an eighth of the 4.05 ohm/square the
    // wafer spans (inverse-distance weighting alone gives 102.16 there).
    const double d = 45 / std::sqrt(2.0);
    EXPECT_NEAR(radial.at(d, d), 104.05, 0.5);
    EXPECT_NEAR(MapInterpolation::inverseDistance(sites, d, d), 102.16, 0.005);
    // Never beyond what was measured (the profile reaches 105 at the edge).
    EXPECT_LE(radial.at(50, 0), 104.05 + 1e-12);
}

TEST(MapInterpolationTest, FillsTheDiscAndLeavesTheCornersOfItsBoxEmpty) {
    const std::vector<MapSample> samples{{0, 0, 100}, {30.3, 0, 104}, {0, -17.1, 98}};
    const views::MapGrid g = MapInterpolation::grid(SampleShape::disc(100), samples, 101);
    ASSERT_EQ(g.columns, 101);
    ASSERT_EQ(g.rows, 101);
    EXPECT_TRUE(std::isnan(g.at(0, 0)));
    EXPECT_TRUE(std::isnan(g.at(100, 100)));
    EXPECT_TRUE(std::isnan(g.at(g.columnOf(40), g.rowOf(40)))); // 56.6 mm out
    // A site off the cell centres (1 mm cells) still reads its value.
    for (const MapSample& s : samples)
        EXPECT_DOUBLE_EQ(g.at(g.columnOf(s.x), g.rowOf(s.y)), s.value);
    // The edge itself is inside; everything inside lies within the sites' range.
    EXPECT_FALSE(std::isnan(g.at(g.columnOf(50), g.rowOf(0))));
    for (double v : g.values)
        if (!std::isnan(v)) {
            EXPECT_GE(v, 98);
            EXPECT_LE(v, 104);
        }
}

TEST(MapInterpolationTest, KeepsARectanglesProportionsAndFillsItWhole) {
    const views::MapGrid g =
        MapInterpolation::grid(SampleShape::rectangle(20, 10), {{1, 1, 50}}, 201);
    EXPECT_EQ(g.columns, 201);
    EXPECT_EQ(g.rows, 101);
    EXPECT_DOUBLE_EQ(g.xMin, -10);
    EXPECT_DOUBLE_EQ(g.yMax, 5);
    for (double v : g.values)
        EXPECT_DOUBLE_EQ(v, 50);
}

} // namespace
