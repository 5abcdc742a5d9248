// SPDX-License-Identifier: MIT
// The shared format of numbers read side by side. Every expected text is
// the value rounded by hand to the decimals that four significant digits of
// the values and two of the spread need, under the largest value's prefix.
#include "measurement/results/SpreadFormat.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

const QString perSquare = QStringLiteral("\u03A9/square");

// 101.012 ± 91.88 µΩ/square: the spread's two digits sit at the 6th decimal.
TEST(SpreadFormat, TheSpreadsTwoDigitsSetTheDecimals) {
    const SpreadFormat f = SpreadFormat::of({101.012}, {91.88e-6});
    EXPECT_EQ(f.exponent(), 0);
    EXPECT_EQ(f.decimals(), 6);
    EXPECT_EQ(f.plusMinus(101.012, 91.88e-6, perSquare),
              QStringLiteral("101.012000 \u00B1 0.000092 \u03A9/square"));
}

// Control limits of runs that differ in the fifth decimal are told apart
// (σ = 20 µΩ/square: the limits 95.30204 ± 0.00006 by hand).
TEST(SpreadFormat, LimitsCloseTogetherReadDifferently) {
    const double mean = 95.30204, sigma = 2.0e-5;
    const SpreadFormat f = SpreadFormat::of({mean - 3 * sigma, mean, mean + 3 * sigma}, {sigma});
    EXPECT_EQ(f.decimals(), 6);
    EXPECT_EQ(f.withUnit(mean - 3 * sigma, perSquare), QStringLiteral("95.301980 \u03A9/square"));
    EXPECT_EQ(f.withUnit(mean + 3 * sigma, perSquare), QStringLiteral("95.302100 \u03A9/square"));
    EXPECT_EQ(f.number(sigma), QStringLiteral("0.000020"));
    // A spread a hair under 1e-4 rounds to 0.00010: its two digits end at
    // the fifth decimal.
    EXPECT_EQ(SpreadFormat::of({95.3}, {9.99999e-5}).decimals(), 5);
    // 9999.7 to four digits is 10.00 k, not 9.9997 k or 10.000 k.
    EXPECT_EQ(SpreadFormat::of({9999.7}).withUnit(9999.7, perSquare),
              QStringLiteral("10.00 k\u03A9/square"));
}

// One column, one format: the largest value picks the prefix, the smallest
// value still has its four digits.
TEST(SpreadFormat, AColumnSharesOnePrefixAndOneCountOfDecimals) {
    struct Case {
        std::vector<double> values;
        std::vector<double> spreads;
        int exponent;
        QStringList texts;
        QString prefix;
    };
    const Case cases[] = {
        {{0.0012, 0.0051}, {}, -3, {"1.200", "5.100"}, "m"},
        {{100, 10000}, {}, 3, {"0.1000", "10.0000"}, "k"},
        {{95.3, 95.31}, {0.5}, 0, {"95.30", "95.31"}, ""},
        {{-2.5e-7, 4.75e-7}, {}, -9, {"-250.0", "475.0"}, "n"},
        {{1234567.0}, {3.0}, 6, {"1.2345670"}, "M"},
    };
    for (const Case& c : cases) {
        const SpreadFormat f = SpreadFormat::of(c.values, c.spreads);
        EXPECT_EQ(f.exponent(), c.exponent) << c.texts.join(' ').toStdString();
        EXPECT_EQ(f.prefix(), c.prefix);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(f.number(c.values[i]), c.texts[static_cast<int>(i)]);
    }
}

TEST(SpreadFormat, ZeroNothingAndNoNumberReadPlainly) {
    const SpreadFormat none = SpreadFormat::of({0, std::numeric_limits<double>::quiet_NaN()});
    EXPECT_EQ(none.number(0), QStringLiteral("0"));
    EXPECT_EQ(none.number(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("\u2013"));
    EXPECT_EQ(none.number(HUGE_VAL), QStringLiteral("\u2013"));
    // A value that rounds to zero has no sign.
    EXPECT_EQ(SpreadFormat::of({1}).number(-0.0001), QStringLiteral("0.000"));
    // A spread far below what a double resolves asks for no more than 15 digits.
    EXPECT_EQ(SpreadFormat::of({1}, {1e-30}).decimals(), 14);
}

// Numbers read "0.1" under every locale.
TEST(SpreadFormat, IsLocaleProof) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SpreadFormat::of({1234.5}, {0.25}).withUnit(1234.5, perSquare),
              QStringLiteral("1.23450 k\u03A9/square"));
    QLocale::setDefault(before);
}

} // namespace
