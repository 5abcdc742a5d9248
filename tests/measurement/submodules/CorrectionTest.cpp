// SPDX-License-Identifier: MIT
#include "measurement/submodules/Correction.h"

#include "IndependentPhysics.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

const QString rectangular = QStringLiteral("Rectangular");
const QString circular = QStringLiteral("Circular");

// pi / ln 2: the infinite thin-sheet factor that the published tables include.
const double infiniteSheet = std::numbers::pi / std::log(2.0);

struct RectangleCase {
    double length;
    double width;
    double spacing;
    double expected;
    double tolerance;
};

class RectangleFactor : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleFactor, MatchesTheTablesSpline) {
    const auto& c = GetParam();
    const auto detailed =
        Correction::factorDetailed(c.spacing, rectangular, 0.0, c.length, c.width);
    EXPECT_NEAR(detailed.value, c.expected, c.tolerance);
    EXPECT_FALSE(detailed.byRule);
    EXPECT_EQ(detailed.source, Correction::Source::Table);
    // The diameter is ignored for a rectangle.
    EXPECT_EQ(Correction::factor(c.spacing, rectangular, 123.0, c.length, c.width), detailed.value);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, RectangleFactor,
    ::testing::Values(RectangleCase{10, 10, 1, 0.9313, 1e-12},                // table point, r = 1
                      RectangleCase{15, 10, 1, 0.0032 * 1.5 + 0.9281, 1e-12}, // a * r + b column
                      RectangleCase{20, 15, 1.27, 0.95082, 6e-6},             // 1 < r < 2 spline
                      RectangleCase{12, 12, 1, 0.95163, 6e-6},
                      RectangleCase{20, 10, 0.8, 0.95727, 6e-6},   // r = 2, w = 12.5
                      RectangleCase{30, 10, 1, 0.9345, 1e-12},     // r = 3
                      RectangleCase{50, 10, 1, 0.9345, 1e-12},     // r >= 4
                      RectangleCase{40, 10, 1, 0.9345, 1e-12},     // r = 4 takes the last table
                      RectangleCase{40, 40, 1, 0.9955, 1e-12},     // w = 40 exactly: table
                      RectangleCase{4.5, 1.5, 1.5, 0.2204, 1e-12}, // r exactly 3, w = 1
                      RectangleCase{35, 10, 10, 0.0001 * 3.5 + 0.2201, 1e-12})); // 3 < r < 4

// 6.6 / 2.2 is 2.9999999999999996: the 2 < r < 3 table, which starts at
// w = 1.5, so at w = 1 the image formula gives the factor, while 4.5 / 1.5 is
// exactly 3 and takes the r = 3 table's point at w = 1 (0.2204). Both describe
// a 3 x 1 spacing sample, and agree as the physics does.
TEST(CorrectionFactor, AspectRatioIsComparedExactly) {
    ASSERT_LT(6.6 / 2.2, 3.0);
    ASSERT_EQ(4.5 / 1.5, 3.0);
    const auto nearThree = Correction::factorDetailed(2.2, rectangular, 0, 6.6, 2.2);
    const auto three = Correction::factorDetailed(1.5, rectangular, 0, 4.5, 1.5);
    EXPECT_NEAR(three.value, 0.2204, 1e-12);
    EXPECT_EQ(three.source, Correction::Source::Table);
    EXPECT_EQ(nearThree.source, Correction::Source::BeyondTable);
    EXPECT_NEAR(nearThree.value, IndependentPhysics::rectangleFactor(3.0, 1.0), 1e-10);
    EXPECT_NEAR(nearThree.value / three.value, 1.0, 1e-3);
}

TEST(CorrectionFactor, WiderThanFortySpacingsIsOneByRule) {
    const auto wide = Correction::factorDetailed(2.0, rectangular, 0, 100, 100);
    EXPECT_EQ(wide.value, 1.0);
    EXPECT_TRUE(wide.byRule);
    const auto justInside = Correction::factorDetailed(1.0, rectangular, 0, 40, 40);
    EXPECT_FALSE(justInside.byRule);
    EXPECT_NE(justInside.value, 1.0);
}

// The published correction table for circular samples lists C = factor * pi / ln 2.
// The closed formula approximates that series solution to a few parts in 10^4.
// d/s = 15 is left out: the value at hand, 4.3599, is 0.1 % below both the
// formula and the smooth run of its neighbours, so it looks misprinted.
TEST(CorrectionFactor, CircleMatchesThePublishedTable) {
    const struct {
        double ratio;
        double published;
    } rows[] = {{3, 2.2662},  {4, 2.9289},  {5, 3.3625}, {7.5, 3.9273},
                {10, 4.1712}, {20, 4.4364}, {40, 4.5076}};
    for (const auto& row : rows) {
        const auto circle = Correction::factorDetailed(1.0, circular, row.ratio, 0, 0);
        EXPECT_NEAR(circle.value * infiniteSheet, row.published, 4e-4) << "d/s = " << row.ratio;
        EXPECT_FALSE(circle.byRule);
        EXPECT_EQ(circle.source, Correction::Source::Formula);
    }
}

// Square rows of the rectangle tables against the same published values.
TEST(CorrectionFactor, SquareMatchesThePublishedTable) {
    const struct {
        double ratio;
        double published;
    } rows[] = {{3, 2.4575},  {4, 3.1137},  {5, 3.5098},  {7.5, 4.0095},
                {10, 4.2209}, {15, 4.3882}, {20, 4.4516}, {40, 4.5120}};
    for (const auto& row : rows) {
        const double square = Correction::factor(1.0, rectangular, 0, row.ratio, row.ratio);
        EXPECT_NEAR(square * infiniteSheet, row.published, 3e-4) << "d/s = " << row.ratio;
    }
}

TEST(CorrectionFactor, CircleEdgeCases) {
    EXPECT_NEAR(Correction::factor(1.27, circular, 25, 0, 0), 0.97815, 6e-6);
    EXPECT_NEAR(Correction::factor(1.0, circular, 10, 0, 0), 0.92031, 6e-6);
    EXPECT_NEAR(Correction::factor(1.27, circular, 3.81, 0, 0), 0.5, 1e-15);
    // The length and width are ignored for a circle.
    EXPECT_EQ(Correction::factor(1.0, circular, 10, 99, 1),
              Correction::factor(1.0, circular, 10, 0, 0));
    // Narrower than the outer probes: no factor (geometryProblem says why).
    EXPECT_TRUE(std::isnan(Correction::factor(1.27, circular, 2, 0, 0)));
}

TEST(CorrectionFactor, UnknownGeometryIsNotANumber) {
    EXPECT_TRUE(std::isnan(Correction::factor(1.0, QStringLiteral("Square"), 10, 10, 10)));
}

struct ThicknessCase {
    double spacing;
    double thickness;
    double expected;
    double tolerance;
    bool byRule;
    Correction::Source source;
};

constexpr auto table = Correction::Source::Table;
constexpr auto rule = Correction::Source::Rule;

class ThickFactor : public ::testing::TestWithParam<ThicknessCase> {};

TEST_P(ThickFactor, FollowsRuleAndTable) {
    const auto& c = GetParam();
    const auto detailed = Correction::thickFactorDetailed(c.spacing, c.thickness);
    EXPECT_NEAR(detailed.value, c.expected, c.tolerance);
    EXPECT_EQ(detailed.byRule, c.byRule);
    EXPECT_EQ(detailed.source, c.source);
    EXPECT_EQ(Correction::thickFactor(c.spacing, c.thickness), detailed.value);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ThickFactor,
    ::testing::Values(ThicknessCase{1.0, 0.001, 0.9214, 1e-12, false, table}, // k = 1, table point
                      ThicknessCase{1.0, 450 * 1e-06, 0.99884, 6e-6, false, table},
                      // 400 um entered: k = 0.39999999999999997, just below: exactly 1.
                      ThicknessCase{1.0, 400 * 1e-06, 1.0, 0.0, true, rule},
                      // k = 0.4 exactly: the table's first point.
                      ThicknessCase{1.0, 0.0004, 0.9995, 1e-12, false, table},
                      ThicknessCase{1.25, 500 * 1e-06, 0.9995, 1e-12, false, table},
                      ThicknessCase{1.0, 0.005, 0.2753, 1e-12, false, table}, // k = 5: table
                      ThicknessCase{1.0, 1e-06, 1.0, 0.0, true, rule}));

TEST(ThickFactor, RatioBoundaryIsExact) {
    ASSERT_LT(400 * 1e-06 / (1.0 * 0.001), 0.4);
    ASSERT_EQ(0.0004 / (1.0 * 0.001), 0.4);
    ASSERT_EQ(500 * 1e-06 / (1.25 * 0.001), 0.4);
}

} // namespace
