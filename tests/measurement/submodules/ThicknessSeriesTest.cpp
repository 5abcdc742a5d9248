// SPDX-License-Identifier: MIT
#include "measurement/submodules/ThicknessSeries.h"

#include "IndependentPhysics.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// F(t/s) of a layer with insulating faces, to six digits.
struct Reference {
    double k;
    double factor;
};
constexpr Reference references[] = {
    {0.4, 0.999507}, {1, 0.921457},     {2, 0.633656},  {3.3333, 0.406663}, {5, 0.275335},
    {7, 0.197531},   {8.512, 0.162628}, {10, 0.138506}, {12, 0.115465},     {100, 0.0138629},
};

// The reference values are the physics: the Bessel form reproduces them, so the
// comparison of the series with both is not a comparison with itself.
TEST(ThicknessSeries, MatchesTheReferenceAndTheBesselForm) {
    for (const auto& r : references) {
        const double bessel = IndependentPhysics::thicknessFactor(r.k);
        EXPECT_NEAR(bessel / r.factor, 1.0, 1e-5) << "t/s = " << r.k;
        if (r.k < 1.0)
            continue; // the series serves above the table; it converges slowly below 1
        EXPECT_NEAR(ThicknessSeries::factor(r.k) / bessel, 1.0, 1e-8) << "t/s = " << r.k;
    }
}

// 10 mm of film under probes 0.001 mm apart, the far end of the input limits.
TEST(ThicknessSeries, ThickestFilmIsTheBulkLimit) {
    const double k = 1e4;
    const double series = ThicknessSeries::factor(k);
    EXPECT_NEAR(series / IndependentPhysics::thicknessFactor(k), 1.0, 1e-8);
    EXPECT_NEAR(series / (2.0 * std::log(2.0) / k), 1.0, 1e-10);
    EXPECT_NEAR(series, 1.386e-4, 1e-7);
}

// For k >= 10 the first correction to the bulk limit suffices to 1e-5.
TEST(ThicknessSeries, AgreesWithTheAsymptoticFormAboveTen) {
    const double zeta3 = 1.2020569031595942;
    for (double k : {10.0, 12.0, 20.0, 55.5, 100.0, 1000.0}) {
        const double asymptotic =
            (2.0 * std::log(2.0) / k) / (1.0 + 3.0 * zeta3 / (4.0 * k * k * k));
        EXPECT_NEAR(ThicknessSeries::factor(k) / asymptotic, 1.0, 1e-5) << "t/s = " << k;
    }
}

TEST(ThicknessSeries, PositiveAndDecreasingUpToTheLimits) {
    double previous = ThicknessSeries::factor(1.0);
    for (double k = 1.0; k <= 1e4; k *= 1.01) {
        const double f = ThicknessSeries::factor(k);
        ASSERT_TRUE(std::isfinite(f) && f > 0.0) << "t/s = " << k;
        ASSERT_LE(f, previous) << "t/s = " << k;
        previous = f;
    }
}

} // namespace
