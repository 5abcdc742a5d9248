// SPDX-License-Identifier: MIT
#include "measurement/results/SiFormat.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct SiCase {
    double value;
    const char* text; // UTF-8
};

class SiFormatCases : public ::testing::TestWithParam<SiCase> {};

TEST_P(SiFormatCases, FourSignificantDigitsWithPrefix) {
    const auto& c = GetParam();
    EXPECT_EQ(siFormat(c.value), QString::fromUtf8(c.text)) << "value " << c.value;
}

constexpr double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Examples, SiFormatCases,
                         ::testing::Values(SiCase{1234.56, "1.235 k"}, SiCase{-1234.56, "-1.235 k"},
                                           SiCase{0.5432, "543.2 m"}, SiCase{0.012, "12 m"},
                                           SiCase{56.78, "56.78 "}, SiCase{999.96, "1000 "},
                                           SiCase{0.0, "0 "}, SiCase{2.5e-30, "2.5e-30 "},
                                           SiCase{-2.5e-30, "-2.5e-30 "}));

INSTANTIATE_TEST_SUITE_P(
    Edges, SiFormatCases,
    ::testing::Values(SiCase{std::numeric_limits<double>::quiet_NaN(), "nan "},
                      // The processor's NaN from an invalid operation carries the sign bit.
                      SiCase{-std::numeric_limits<double>::quiet_NaN(), "nan "},
                      SiCase{inf, "inf "}, SiCase{-inf, "-inf "}, SiCase{0.001234567, "1.235 m"},
                      // Rounding to four digits does not move the prefix.
                      SiCase{999.95e-6, "1000 \u00B5"}, SiCase{999.5e-6, "999.5 \u00B5"},
                      SiCase{1.0005e-3, "1.001 m"}, SiCase{999.95e-24, "1000 y"},
                      SiCase{-0.000302, "-302 \u00B5"}, SiCase{302.1, "302.1 "}, SiCase{1.0, "1 "},
                      SiCase{0.9999, "999.9 m"}, SiCase{0.99996, "1000 m"},
                      // At 1e-25 the rule still scales: k = -9 is written as e-27, no blank.
                      SiCase{1e-25, "100e-27"}, SiCase{9.99e-26, "9.99e-26 "},
                      SiCase{5e-27, "5e-27 "}, SiCase{2e27, "2e27"}, SiCase{1e30, "1000e27"},
                      SiCase{1e40, "1e+13e27"}, SiCase{-4.2e-26, "-4.2e-26 "}));

// Each power of 1000 opens its prefix; the double just below it still
// belongs to the prefix underneath and shows as 1000 of it. Written as
// literals, the nearest doubles to the decimal powers: a pow() that is an ulp
// off would put the power itself under the prefix below ("1000 y" for 1e-21).
struct Boundary {
    double power;
    const char* at;    // UTF-8
    const char* below; // UTF-8
};

constexpr Boundary boundaries[] = {
    {1e-24, "1 y", "1000e-27"},   {1e-21, "1 z", "1000 y"},     {1e-18, "1 a", "1000 z"},
    {1e-15, "1 f", "1000 a"},     {1e-12, "1 p", "1000 f"},     {1e-9, "1 n", "1000 p"},
    {1e-6, "1 \u00B5", "1000 n"}, {1e-3, "1 m", "1000 \u00B5"}, {1.0, "1 ", "1000 m"},
    {1e3, "1 k", "1000 "},        {1e6, "1 M", "1000 k"},       {1e9, "1 G", "1000 M"},
    {1e12, "1 T", "1000 G"},      {1e15, "1 P", "1000 T"},      {1e18, "1 E", "1000 P"},
    {1e21, "1 Z", "1000 E"},      {1e24, "1 Y", "1000 Z"},      {1e27, "1e27", "1000 Y"},
};

TEST(SiFormat, ExactPowersOf1000OpenTheirPrefix) {
    for (const Boundary& b : boundaries) {
        const QString at = QString::fromUtf8(b.at);
        const QString below = QString::fromUtf8(b.below);
        EXPECT_EQ(siFormat(b.power), at) << b.power;
        EXPECT_EQ(siFormat(-b.power), QLatin1Char('-') + at) << -b.power;
        EXPECT_EQ(siFormat(std::nextafter(b.power, 0.0)), below) << "just below " << b.power;
        // 2.5 and 250 times the power: the digits come from an exact division.
        EXPECT_EQ(siFormat(2.5 * b.power), QStringLiteral("2.5") + at.mid(1)) << 2.5 * b.power;
        EXPECT_EQ(siFormat(250 * b.power), QStringLiteral("250") + at.mid(1)) << 250 * b.power;
    }
}

TEST(SiFormat, IgnoresTheLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // LOCPATH (set by the build) provides the locale; without it only Qt's
    // default locale is German.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const QString text = siFormat(1234.56);
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(previous);
    if (qEnvironmentVariableIsSet("LOCPATH")) {
        EXPECT_TRUE(german);
    }
    EXPECT_EQ(text, QStringLiteral("1.235 k"));
}

} // namespace
