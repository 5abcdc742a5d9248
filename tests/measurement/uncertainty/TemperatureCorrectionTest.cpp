// SPDX-License-Identifier: MIT
#include "measurement/uncertainty/TemperatureCorrection.h"

#include <gtest/gtest.h>

namespace {

// Checks the linear temperature correction, which divides a resistance by d = 1 + alpha (T - Tref)
// and multiplies a conductivity by the same d. The correction is built either from the measurement
// options, which yield none without a temperature, or directly from temperature, coefficient and
// reference in that order. Its sensitivities are held against hand figures and numerical
// derivatives, and a divisor of zero or below must make it unusable.
TEST(TemperatureCorrection, NoTemperatureNoCorrection) {
    MeasurementOptions options;
    options.tcrPerKelvin = 0.0039;
    EXPECT_FALSE(TemperatureCorrection::of(options));
}

TEST(TemperatureCorrection, ResistanceAndConductivityToTheReference) {
    // Hand figures: d = 1 + alpha (T - Tref).
    struct Case {
        // The one measured number is used both as a resistance and as a conductivity, so the first
        // row turns 10 into 9.7276 and 10.28.
        double t, alpha, tref, measured;
        double divisor, resistance, conductivity;
    };
    const Case cases[] = {
        // 1 + 0.004 * 7 = 1.028; 10 / 1.028 = 9.727626459; 10 * 1.028 = 10.28
        {30, 0.004, 23, 10, 1.028, 9.727626459143968, 10.28},
        // below the reference: 1 + 0.0039 * (-3) = 0.9883; 250 / 0.9883 = 252.9596276
        {20, 0.0039, 23, 250, 0.9883, 252.95962764343822, 247.075},
        // at the reference, or with alpha 0, nothing changes
        {23, 0.004, 23, 42, 1, 42, 42},
        {80, 0, 23, 42, 1, 42, 42},
        // another reference: 1 + (-0.0005) * (25 - 20) = 0.9975; 1 / 0.9975 = 1.002506266
        {25, -0.0005, 20, 1, 0.9975, 1.0025062656641603, 0.9975},
    };
    for (const Case& c : cases) {
        MeasurementOptions options;
        options.temperatureC = c.t;
        options.tcrPerKelvin = c.alpha;
        options.referenceTemperatureC = c.tref;
        const auto t = TemperatureCorrection::of(options);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->usable());
        EXPECT_NEAR(t->divisor(), c.divisor, 1e-12) << c.t;
        // The tolerance scales with the expected value, about 2.5e-7 for the 253 row, so an
        // expected value has to be positive for the check to work.
        EXPECT_NEAR(t->toReference(c.measured), c.resistance, 1e-9 * c.resistance) << c.t;
        EXPECT_NEAR(t->conductivityToReference(c.measured), c.conductivity, 1e-9 * c.conductivity)
            << c.t;
    }
}

TEST(TemperatureCorrection, SensitivitiesAgainstAFiniteDifference) {
    const double measured = 10;
    const TemperatureCorrection t(30, 0.004, 23);
    // Hand: -10 * 0.004 / 1.028^2 = -0.0378506866; -10 * 7 / 1.028^2 = -66.2387016
    EXPECT_NEAR(t.sensitivityToTemperature(measured), -0.03785068661145514, 1e-12);
    EXPECT_NEAR(t.sensitivityToCoefficient(measured), -66.23870157004649, 1e-9);
    const double h = 1e-4;
    const double dT = (TemperatureCorrection(30 + h, 0.004, 23).toReference(measured) -
                       TemperatureCorrection(30 - h, 0.004, 23).toReference(measured)) /
                      (2 * h);
    // The coefficient needs a far smaller step than the temperature: 1e-4 would be 2.5 % of 0.004,
    // while 1e-7 barely moves it. The divisor 2e-7 is twice that step.
    const double dA = (TemperatureCorrection(30, 0.004 + 1e-7, 23).toReference(measured) -
                       TemperatureCorrection(30, 0.004 - 1e-7, 23).toReference(measured)) /
                      2e-7;
    EXPECT_NEAR(t.sensitivityToTemperature(measured), dT, 1e-8);
    // Looser than the temperature check because the value is far larger; 1e-5 of 66 and 1e-8 of
    // 0.038 are both a few parts in ten million.
    EXPECT_NEAR(t.sensitivityToCoefficient(measured), dA, 1e-5);
}

TEST(TemperatureCorrection, ACoefficientThatTurnsTheResistanceNegativeIsNotUsable) {
    // 1 + 0.02 * (-60) = -0.2
    EXPECT_FALSE(TemperatureCorrection(-37, 0.02, 23).usable());
    // 0.02 * (-50) gives -1 and so a divisor of 0, which would send the corrected resistance to
    // infinity; the limit itself therefore counts as unusable.
    EXPECT_FALSE(TemperatureCorrection(-27, 0.02, 23).usable()); // exactly 0
}

} // namespace
