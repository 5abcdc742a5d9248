// SPDX-License-Identifier: MIT
#include "measurement/map/SiteFactor.h"

#include "IndependentPotential.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using IndependentPotential::Current;
using Point = std::complex<double>;

// Factor from an independent potential solver: 2 ln2 / (V2 - V3) for the
// current in at probe 1 and out at probe 4.
template <typename Solve>
double factorFrom(Solve solve, double x, double y, double s, double direction) {
    const Point c(x, y);
    const Point step = std::polar(s, direction * std::numbers::pi / 180);
    const std::vector<Current> currents{{c - 1.5 * step, 1.0}, {c + 1.5 * step, -1.0}};
    const auto v = solve(currents, std::vector<Point>{c - 0.5 * step, c + 0.5 * step});
    return 2 * std::numbers::ln2 / (v[0] - v[1]);
}

double discClosedForm(double D, double s) {
    const double q = (D / s) * (D / s);
    return std::numbers::ln2 / (std::numbers::ln2 + std::log((q + 3) / (q - 3)));
}

TEST(SiteFactorTest, AtTheCentreOfADiscItIsTheDiscFormula) {
    for (double D : {3.0, 5.0, 10.0, 40.0, 100.0})
        EXPECT_NEAR(SiteFactor::at(SampleShape::disc(D), 0, 0, 1, 0), discClosedForm(D, 1), 1e-12)
            << D;
    // Published values of the disc factor.
    EXPECT_NEAR(SiteFactor::at(SampleShape::disc(5), 0, 0, 1, 0), 0.741882, 1e-6);
    EXPECT_NEAR(SiteFactor::at(SampleShape::disc(10), 0, 0, 1, 37), 0.920312, 1e-6);
}

TEST(SiteFactorTest, AtTheCentreOfARectangleItIsTheImageSeriesOfThePublishedValues) {
    struct Case {
        double L, W, factor;
    };
    const Case cases[] = {{3, 3, 0.541919},      {5, 5, 0.774376}, {10, 10, 0.931261},
                          {20, 20, 0.981779},    {4, 3, 0.589053}, {3, 2, 0.418718},
                          {3.75, 1.5, 0.328492}, {3, 1, 0.220374}, {3.5, 0.5, 0.110318},
                          {120, 0.2, 0.0441271}};
    for (const Case& c : cases)
        EXPECT_NEAR(SiteFactor::at(SampleShape::rectangle(c.L, c.W), 0, 0, 1, 0) / c.factor, 1,
                    1e-5)
            << c.L << " x " << c.W;
    // A long strip: ln2 / ln(2 cosh(pi / w)).
    EXPECT_NEAR(SiteFactor::at(SampleShape::rectangle(600, 2), 0, 0, 1, 0),
                std::numbers::ln2 / std::log(2 * std::cosh(std::numbers::pi / 2)), 1e-10);
}

TEST(SiteFactorTest, FarFromEveryEdgeItIsOne) {
    EXPECT_NEAR(SiteFactor::at(SampleShape::disc(2000), 300, -200, 1, 20), 1, 1e-5);
    EXPECT_NEAR(SiteFactor::at(SampleShape::rectangle(600, 600), 100, 50, 1, 90), 1, 1e-4);
}

// The rectangle against a finite-difference solve on two grids, extrapolated
// to zero spacing: edge, off-centre and corner sites, along and across.
TEST(SiteFactorTest, RectangleAgreesWithAFiniteDifferenceSolve) {
    const double L = 10, W = 6, s = 1;
    struct Site {
        double x, y, direction;
    };
    const Site sites[] = {
        {0, 0, 0},      // centre
        {-2.5, 0, 0},   // outer probe one spacing from the left edge
        {1.5, 1.0, 90}, // across, near the top edge
        {-2.5, 2.0, 0}, // near a corner
        {2, -1, 0},     // off-centre
    };
    for (const Site& site : sites) {
        auto solveOn = [&](double h) {
            return factorFrom(
                [&](const std::vector<Current>& c, const std::vector<Point>& p) {
                    return IndependentPotential::rectangle(L, W, h, c, p);
                },
                site.x, site.y, s, site.direction);
        };
        const double coarse = solveOn(s / 8);
        const double fine = solveOn(s / 16);
        const double extrapolated = (4 * fine - coarse) / 3;
        const double images =
            SiteFactor::at(SampleShape::rectangle(L, W), site.x, site.y, s, site.direction);
        EXPECT_NEAR(images / extrapolated, 1, 1e-3) << site.x << ", " << site.y;
    }
}

// The disc against a Fourier-series solve, which places no image: edge and
// off-centre sites, along a radius, across it and at a slant.
TEST(SiteFactorTest, DiscAgreesWithASeriesSolution) {
    const double D = 20, s = 1.27;
    struct Site {
        double x, y, direction;
    };
    const Site sites[] = {
        {0, 0, 0},
        {10 - 2.5 * s, 0, 0},  // outer probe one spacing inside the edge, along the radius
        {0, 10 - 1.05 * s, 0}, // across the radius, close to the edge
        {4, -3, 30},
        {-5, 5, 135},
    };
    for (const Site& site : sites) {
        const double series = factorFrom(
            [&](const std::vector<Current>& c, const std::vector<Point>& p) {
                return IndependentPotential::disc(D / 2, c, p);
            },
            site.x, site.y, s, site.direction);
        const double images =
            SiteFactor::at(SampleShape::disc(D), site.x, site.y, s, site.direction);
        EXPECT_NEAR(images / series, 1, 1e-9) << site.x << ", " << site.y;
    }
}

TEST(SiteFactorTest, EdgeSitesNeedMoreCorrectionThanTheCentre) {
    const SampleShape wafer = SampleShape::disc(100);
    const double centre = SiteFactor::at(wafer, 0, 0, 1.27, 0);
    const double edgeAlong = SiteFactor::at(wafer, 50 - 2.5 * 1.27, 0, 1.27, 0);
    const double edgeAcross = SiteFactor::at(wafer, 50 - 1.27, 0, 1.27, 90);
    EXPECT_LT(edgeAlong, centre);
    EXPECT_LT(edgeAcross, centre);
    EXPECT_GT(edgeAlong, 0.8);
}

} // namespace
