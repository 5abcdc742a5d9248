// SPDX-License-Identifier: MIT
// The arithmetic of a repeat with the current reversed, against a hand
// calculation.
#include "measurement/CurrentReversal.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A voltmeter offset of 3 mV and a thermoelectric 1 mV that comes with the
// current, on 0.22 V of ohmic drop at 10 mA, the source 10 uA off zero:
//   dI = (10.01 mA - -9.99 mA) / 2 = 10 mA
//   dV = (224 mV - -216 mV) / 2    = 220 mV
// With factors 0.5, Rs = 0.5 * pi / ln 2 * 22 = 49.8559615600991 ohm/sq;
// forward alone (224 - 3) mV / (10.01 - 0.01) mA: 0.5 * pi / ln 2 * 22.1 =
// 50.0825795671905; reverse alone (-216 - 3) / (-9.99 - 0.01): 21.9, so
// 49.6293435530078.
TEST(CurrentReversal, HalfDifferencesAndEachDirectionAgainstTheReference) {
    CurrentReversal::Readings r;
    r.i0 = 0.00001;
    r.v0 = 0.003;
    r.iForward = 0.01001;
    r.vForward = 0.224;
    r.iReverse = -0.00999;
    r.vReverse = -0.216;
    const CurrentReversal::Repeat repeat = CurrentReversal::evaluate(r, 0.5);
    EXPECT_NEAR(repeat.deltaI, 0.01, 1e-15);
    EXPECT_NEAR(repeat.deltaV, 0.22, 1e-15);
    EXPECT_NEAR(repeat.sheetResistance, 49.8559615600991, 1e-9);
    EXPECT_NEAR(repeat.forwardSheetResistance, 50.0825795671905, 1e-9);
    EXPECT_NEAR(repeat.reverseSheetResistance, 49.6293435530078, 1e-9);
}

// A negative measurement voltage (a negative target) makes +V the negative
// one: the half-differences turn sign, the sheet resistance does not.
TEST(CurrentReversal, ANegativeMeasurementVoltageGivesTheSameSheetResistance) {
    CurrentReversal::Readings r;
    r.iForward = -0.01;
    r.vForward = -0.22;
    r.iReverse = 0.01;
    r.vReverse = 0.22;
    const CurrentReversal::Repeat repeat = CurrentReversal::evaluate(r, 0.5);
    EXPECT_NEAR(repeat.deltaI, -0.01, 1e-15);
    EXPECT_NEAR(repeat.sheetResistance, 49.8559615600991, 1e-9);
    EXPECT_NEAR(repeat.forwardSheetResistance, repeat.reverseSheetResistance, 1e-12);
}

// Means over the repeats that count: forward 51 and 61, reverse 49 and 59
// (the repeat without a valid value left out): 56 and 54, 2 / 55 = 3.636 %.
TEST(CurrentReversal, DifferenceOfTheDirectionsMeansOverTheValidRepeats) {
    const double nan = std::nan("");
    EXPECT_NEAR(CurrentReversal::differencePercent({50, nan, 60}, {51, 99, 61}, {49, 1, 59}),
                3.6363636363636362, 1e-12);
    EXPECT_NEAR(CurrentReversal::differencePercent({50, 55}, {51, nan}, {49, 7}), 4.0, 1e-12);
    EXPECT_DOUBLE_EQ(CurrentReversal::differencePercent({50}, {50}, {50}), 0.0);
    EXPECT_TRUE(std::isnan(CurrentReversal::differencePercent({nan}, {1}, {1})));
    EXPECT_TRUE(std::isnan(CurrentReversal::differencePercent({}, {}, {})));
}

TEST(CurrentReversal, TheLinesTheUserReads) {
    EXPECT_EQ(CurrentReversal::differenceLine(0.0412), "Forward/reverse difference: 0.04 %");
    EXPECT_EQ(CurrentReversal::disagreementWarning(2.3456, 1),
              "Forward and reverse current differ by 2.35 % (limit 1 %): check the probe "
              "contacts");
    EXPECT_EQ(CurrentReversal::disagreementWarning(0.75, 0.5),
              "Forward and reverse current differ by 0.75 % (limit 0.5 %): check the probe "
              "contacts");
}

} // namespace
