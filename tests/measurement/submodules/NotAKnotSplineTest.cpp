// SPDX-License-Identifier: MIT
#include "measurement/submodules/NotAKnotSpline.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// A cubic with non-zero second and third derivatives at both ends: a natural or
// clamped spline would bend away from it; the not-a-knot spline is exact.
double cubic(double x) {
    return 0.5 * x * x * x - 2.0 * x * x + 0.25 * x + 3.0;
}

NotAKnotSpline cubicThrough(const std::vector<double>& xs) {
    std::vector<double> ys;
    for (double x : xs)
        ys.push_back(cubic(x));
    return NotAKnotSpline(xs, ys);
}

TEST(NotAKnotSpline, ReproducesACubicInsideAndBeyondTheTable) {
    const std::vector<std::vector<double>> grids{
        {0.0, 1.0, 2.0, 3.0},                // four points: one cubic
        {0.0, 0.7, 1.1, 2.5, 2.6, 4.0, 7.5}, // uneven steps
        {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0, 7.5, 10.0, 15.0, 20.0, 40.0},
    };
    for (const auto& xs : grids) {
        const NotAKnotSpline spline = cubicThrough(xs);
        const double span = xs.back() - xs.front();
        for (double t = -0.3; t <= 1.3; t += 0.01) {
            const double x = xs.front() + t * span;
            EXPECT_NEAR(spline(x), cubic(x), 1e-9 * (1.0 + std::fabs(cubic(x))))
                << "x = " << x << " on a grid of " << xs.size();
        }
    }
}

TEST(NotAKnotSpline, PassesThroughEveryTablePoint) {
    const std::vector<double> xs{0.4, 0.5, 0.5555, 0.625, 0.7143, 1.0, 2.5, 10.0};
    const std::vector<double> ys{0.9995, 0.9974, 0.9948, 0.9898, 0.9798, 0.9214, 0.5276, 0.1385};
    const NotAKnotSpline spline(xs, ys);
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(spline(xs[i]), ys[i], 1e-15) << "point " << i;
}

// Not-a-knot: the first two pieces are one cubic, so its third derivative is
// the same on both sides of x1 (and of x_{n-2}); measured by finite differences
// of a non-polynomial data set.
TEST(NotAKnotSpline, FirstTwoAndLastTwoPiecesShareOneCubic) {
    const std::vector<double> xs{0.0, 1.0, 1.5, 3.0, 4.0, 6.0};
    const std::vector<double> ys{0.0, 0.8, 1.0, 0.1, -0.7, 0.3};
    const NotAKnotSpline spline(xs, ys);
    auto thirdDerivative = [&](double x) {
        const double h = 1e-2;
        return (spline(x + 2 * h) - 2 * spline(x + h) + 2 * spline(x - h) - spline(x - 2 * h)) /
               (2 * h * h * h);
    };
    EXPECT_NEAR(thirdDerivative(0.3), thirdDerivative(1.3), 1e-5);
    EXPECT_NEAR(thirdDerivative(3.3), thirdDerivative(5.3), 1e-5);
    EXPECT_GT(std::fabs(thirdDerivative(1.3) - thirdDerivative(2.2)), 1e-3);
}

TEST(NotAKnotSpline, RefusesTablesItCannotInterpolate) {
    EXPECT_THROW(NotAKnotSpline({0, 1, 2}, {0, 1, 2}), std::invalid_argument);
    EXPECT_THROW(NotAKnotSpline({0, 1, 2, 3}, {0, 1, 2}), std::invalid_argument);
    EXPECT_THROW(NotAKnotSpline({0, 1, 1, 3}, {0, 1, 2, 3}), std::invalid_argument);
    EXPECT_THROW(NotAKnotSpline({0, 2, 1, 3}, {0, 1, 2, 3}), std::invalid_argument);
}

TEST(NotAKnotSpline, NanAbscissaGivesNan) {
    const NotAKnotSpline spline({0, 1, 2, 3}, {0, 1, 4, 9});
    EXPECT_TRUE(std::isnan(spline(std::nan(""))));
}

} // namespace
