// SPDX-License-Identifier: MIT
#include "measurement/results/ResultFigures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Checks the step from sheet resistances and a thickness to the texts shown for sheet resistance,
// resistivity and conductivity, each as a mean with its deviation. Each reading is converted on
// its own before averaging, and two flags tell whether resistivity was computed and whether
// conductivity was wanted but could not be given. The expected texts hold characters outside
// ASCII, so they are decoded explicitly from UTF-8.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(ResultStatistics, MeanAndPopulationDeviation) {
    // The sum is 40 over 8 values. The squared deviations add up to 32, and 32 / 8 = 4 gives the
    // deviation of 2 below.
    EXPECT_DOUBLE_EQ(ResultFigures::mean({2, 4, 4, 4, 5, 5, 7, 9}), 5.0);
    // Divisor n, not n - 1: the textbook population example gives exactly 2.
    EXPECT_DOUBLE_EQ(ResultFigures::populationStdDev({2, 4, 4, 4, 5, 5, 7, 9}), 2.0);
    // One reading has a deviation of 0; a divisor of n - 1 would give NaN.
    EXPECT_EQ(ResultFigures::populationStdDev({302.1}), 0.0);
    // A large offset must not swamp the spread (two-pass, not sum of squares).
    EXPECT_NEAR(ResultFigures::populationStdDev({1e9 + 1, 1e9 + 3}), 1.0, 1e-6);
    EXPECT_TRUE(std::isnan(ResultFigures::mean({})));
    EXPECT_TRUE(std::isnan(ResultFigures::populationStdDev({})));
}

TEST(ResultFigures, EmptyTextsUseOmegaAndPlusMinus) {
    const ResultFigures empty;
    EXPECT_EQ(empty.sheetResult, u8("- \u03A9/square"));
    EXPECT_EQ(empty.sheetStand, u8("\u00B1 - \u03A9/square"));
    EXPECT_EQ(empty.resistResult, u8("- \u03A9.m"));
    EXPECT_EQ(empty.resistStand, u8("\u00B1 - \u03A9.m"));
    EXPECT_EQ(empty.conductResult, u8("- S/m"));
    EXPECT_EQ(empty.conductStand, u8("\u00B1 - S/m"));
    // Index 2 follows the dash and the space. The character must be the Greek capital omega, not
    // the ohm sign U+2126, which looks the same but compares as different.
    EXPECT_EQ(ResultFigures::emptySheetResult.at(2).unicode(), 0x03A9);
}

TEST(ResultFigures, WithoutThicknessOnlySheetResistance) {
    // A thickness of 0 means that none was given. The mean is 1234.56 and the deviation half the
    // difference, 34.56; both are shown to four digits, each with its own prefix.
    const ResultFigures f = ResultFigures::compute({1200.0, 1269.12}, 0.0);
    EXPECT_EQ(f.sheetResult, u8("1.235 k\u03A9/square"));
    EXPECT_EQ(f.sheetStand, u8("\u00B1 34.56 \u03A9/square"));
    EXPECT_EQ(f.resistResult, ResultFigures::emptyResistResult);
    EXPECT_EQ(f.resistStand, ResultFigures::emptyResistStand);
    EXPECT_EQ(f.conductResult, ResultFigures::emptyConductResult);
    EXPECT_EQ(f.conductStand, ResultFigures::emptyConductStand);
    EXPECT_FALSE(f.resistivityComputed);
    // Conductivity was not attempted here, so it does not count as missing.
    EXPECT_FALSE(f.conductivityMissing);
}

TEST(ResultFigures, ThicknessGivesResistivityAndConductivity) {
    // 100 and 300 ohm/sq at 1 um: resistivity 1e-4 and 3e-4 ohm m,
    // conductivity 10000 and 3333.3 S/m.
    const ResultFigures f = ResultFigures::compute({100.0, 300.0}, 1e-06);
    EXPECT_EQ(f.sheetResult, u8("200 \u03A9/square"));
    EXPECT_EQ(f.sheetStand, u8("\u00B1 100 \u03A9/square"));
    EXPECT_EQ(f.resistResult, u8("200 \u00B5\u03A9.m"));
    EXPECT_EQ(f.resistStand, u8("\u00B1 100 \u00B5\u03A9.m"));
    // The mean of the two conductivities is (10000 + 3333.3) / 2 = 6666.7 S/m. The reciprocal of
    // the mean resistivity would give 5000 instead.
    EXPECT_EQ(f.conductResult, u8("6.667 kS/m"));
    EXPECT_EQ(f.conductStand, u8("\u00B1 3.333 kS/m"));
    EXPECT_TRUE(f.resistivityComputed);
    EXPECT_FALSE(f.conductivityMissing);
}

TEST(ResultFigures, ZeroResistivitiesAreLeftOutOfConductivity) {
    const ResultFigures some = ResultFigures::compute({0.0, 100.0}, 1e-06);
    // A resistivity of 0 has no reciprocal. Only 100 ohm/sq counts, giving 1 / 1e-4 = 10000 S/m,
    // and a single value has a deviation of 0.
    EXPECT_EQ(some.conductResult, u8("10 kS/m"));
    EXPECT_EQ(some.conductStand, u8("\u00B1 0 S/m"));
    EXPECT_FALSE(some.conductivityMissing);

    const ResultFigures none = ResultFigures::compute({0.0, 0.0}, 1e-06);
    EXPECT_EQ(none.resistResult, u8("0 \u03A9.m"));
    EXPECT_EQ(none.resistStand, u8("\u00B1 0 \u03A9.m"));
    // With no reciprocal left the texts stay at their empty form, while the resistivity of 0 is
    // still shown as a result.
    EXPECT_EQ(none.conductResult, ResultFigures::emptyConductResult);
    EXPECT_EQ(none.conductStand, ResultFigures::emptyConductStand);
    EXPECT_TRUE(none.conductivityMissing);
}

TEST(ResultFigures, EmptyListShowsNan) {
    const ResultFigures f = ResultFigures::compute({}, 1e-06);
    EXPECT_EQ(f.sheetResult, u8("nan \u03A9/square"));
    EXPECT_EQ(f.sheetStand, u8("\u00B1 nan \u03A9/square"));
    EXPECT_EQ(f.resistResult, u8("nan \u03A9.m"));
    // A thickness was given but there is no reading to take a reciprocal of, so conductivity is
    // reported as missing.
    EXPECT_TRUE(f.conductivityMissing);
}

TEST(ResultFigures, AnInvalidOperationShowsNanWithoutASign) {
    // inf + -inf is the processor's default NaN, whose sign bit is set.
    const double inf = std::numeric_limits<double>::infinity();
    const ResultFigures f = ResultFigures::compute({inf, -inf}, 0);
    // Standard formatting may print such a value as "-nan", so the sign has to be dropped before
    // display.
    EXPECT_EQ(f.sheetResult, u8("nan \u03A9/square"));
    EXPECT_EQ(f.sheetStand, u8("\u00B1 nan \u03A9/square"));
}

TEST(ResultFigures, ConductivityMessagesUseTheOhmSign) {
    // This text uses the ohm sign U+2126, unlike the results with their Greek omega, and is
    // compared letter for letter.
    EXPECT_EQ(ResultFigures::conductivityWarning,
              u8("Could not calculate conductivity as resistiviy is 0 \u2126m"));
    // The log line must begin with the warning itself, so the two have to change together.
    EXPECT_TRUE(ResultFigures::conductivityLogLine.startsWith(ResultFigures::conductivityWarning +
                                                              QStringLiteral(". This may be")));
    EXPECT_TRUE(ResultFigures::conductivityLogLine.endsWith(
        QStringLiteral("a short between the inner probes.")));
}

} // namespace
