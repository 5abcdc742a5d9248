// SPDX-License-Identifier: MIT
#include "measurement/ProfileLimits.h"

#include "tests/support/FileBytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using F = ProfileField;

// A current-layout profile with the given values, row by row.
QByteArray profile(const char* range, const char* spacing, const char* target, const char* vmax,
                   const char* repeats, const char* longSide, const char* thickness) {
    // The file holds the range counted from 1, the target in amperes and the thickness in metres,
    // whatever unit the loaded values use. The voltage increment and short side are fixed within
    // their limits, so a test gets reports only for the arguments it passes.
    return QByteArray("Connection Type,USB\r\nRange,") + range +
           "\r\nSample per Point,2048\r\nProbe Spacing (mm)," + spacing +
           "\r\nTarget Current (A)," + target + "\r\nMaximum Voltage (V)," + vmax +
           "\r\nVoltage Increment (V),0.01\r\nRepeats," + repeats +
           "\r\nGeometry,Rectangular\r\nLong Side (mm)," + longSide +
           "\r\nShort Side (mm),15\r\nThickness (m)," + thickness + "\r\nDirectory,/data\r\n";
}

// One expected report: the value asked for and the limit put in its place, both in the field's
// loaded unit rather than the file's.
struct Held {
    F field;
    double value;
    double limit;
};

class ProfileLimitsTest : public ::testing::Test {
protected:
    ProfileLoad read(const QByteArray& bytes) {
        const QString file = dir.filePath(QStringLiteral("p.csv"));
        // A failed write can only be an EXPECT here, because gtest's ASSERT macros need a function
        // that returns void.
        EXPECT_TRUE(fpp::test::writeBytes(file, bytes));
        return ProfileLimits::read(file);
    }
    QTemporaryDir dir;
};

TEST_F(ProfileLimitsTest, ValuesBeyondTheLimitsAreHeldAndEachIsReported) {
    const ProfileLoad load = read(profile("1", "7", "0.3", "-20", "900", "700", "0.02"));
    ASSERT_TRUE(load.loaded());
    // The order matters, as the loop compares by position. Values are converted before they are
    // judged: 0.3 A on range 1 is 300 mA, and 0.02 m is 20000 um. A negative value is held at the
    // negative limit, so -20 V becomes -10 V.
    const Held expected[] = {{F::ProbeSpacing, 7, 5},   {F::TargetCurrent, 300, 200},
                             {F::MaxVoltage, -20, -10}, {F::Repeats, 900, 500},
                             {F::LongSide, 700, 600},   {F::ThicknessUm, 20000, 10000}};
    // Fatal on a mismatch, since the loop and the warnings below index into the list.
    ASSERT_EQ(load.clamped.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(load.clamped[i].field, expected[i].field) << i;
        // The tolerance is relative because unit conversion may round; abs keeps it positive for
        // the -20 V entry.
        EXPECT_NEAR(load.clamped[i].value, expected[i].value, 1e-9 * std::abs(expected[i].value));
        EXPECT_EQ(load.clamped[i].limit, expected[i].limit);
    }
    EXPECT_EQ(load.values.probeSpacing, 5);
    EXPECT_EQ(load.values.targetCurrent, 200);
    EXPECT_EQ(load.values.maxVoltage, -10);
    EXPECT_EQ(load.values.repeats, 500);
    EXPECT_EQ(load.values.longSide, 600);
    EXPECT_EQ(load.values.thicknessUm, 10000);
    EXPECT_EQ(load.values.shortSide, 15);
    EXPECT_EQ(
        ProfileLimits::warning(load.clamped[0]),
        QStringLiteral("Settings file: Probe spacing 7 mm is beyond the limit 5 mm; 5 mm is used"));
    EXPECT_EQ(ProfileLimits::warning(load.clamped[3]),
              QStringLiteral("Settings file: Repeats 900 is beyond the limit 500; 500 is used"));
}

// The range decides the target's unit and limits: a range past 5 is held at
// 5 (limits ±20 µA), and the target is judged there.
TEST_F(ProfileLimitsTest, RangeIsHeldFirstAndTheTargetJudgedOnIt) {
    const ProfileLoad load = read(profile("7", "1", "-5e-05", "1", "3", "20", "0"));
    ASSERT_TRUE(load.loaded());
    ASSERT_EQ(load.clamped.size(), 2u);
    EXPECT_EQ(load.clamped[0].field, F::RangeIndex);
    // The index counts from 0, so range 5 is index 4, while the warning counts from 1 as the file
    // does.
    EXPECT_EQ(load.values.rangeIndex, 4);
    // Named as the window's control and the stored run's settings name it.
    EXPECT_EQ(ProfileLimits::warning(load.clamped[0]),
              QStringLiteral("Settings file: Current range 7 is beyond the limit 5; 5 is used"));
    EXPECT_EQ(load.clamped[1].field, F::TargetCurrent);
    EXPECT_NEAR(load.clamped[1].value, -50, 1e-9);
    EXPECT_EQ(load.values.targetCurrent, -20);
    EXPECT_EQ(ProfileLimits::warning(load.clamped[1]),
              QStringLiteral("Settings file: Target current -50 \u03BCA is beyond the limit -20 "
                             "\u03BCA; -20 \u03BCA is used"));
}

TEST_F(ProfileLimitsTest, ValuesOnTheLimitsAreNotReported) {
    // Limits are inclusive for both signs: -0.2 A is exactly -200 mA and 0.01 m exactly 10000 um,
    // and rounding in the conversion must not push either into a report.
    const ProfileLoad load = read(profile("1", "5", "-0.2", "10", "500", "600", "0.01"));
    ASSERT_TRUE(load.loaded());
    EXPECT_TRUE(load.clamped.empty());
    EXPECT_EQ(load.values.thicknessUm, 10000);
}

} // namespace
