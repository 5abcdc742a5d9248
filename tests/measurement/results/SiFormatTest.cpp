// SPDX-License-Identifier: MIT
#include "measurement/results/SiFormat.h"

#include <QLocale>
#include <clocale>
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
                      SiCase{inf, "inf "}, SiCase{-inf, "-inf "},
                      // Exact powers of 1000 fall on the larger prefix.
                      SiCase{1000.0, "1 k"}, SiCase{1e6, "1 M"}, SiCase{1e-3, "1 m"},
                      SiCase{1e-6, "1 \u00B5"}, SiCase{1e-9, "1 n"}, SiCase{1e-12, "1 p"},
                      SiCase{1e-15, "1 f"}, SiCase{1e-18, "1 a"}, SiCase{1e-21, "1 z"},
                      SiCase{1e-24, "1 y"}, SiCase{1e9, "1 G"}, SiCase{1e12, "1 T"},
                      SiCase{1e15, "1 P"}, SiCase{1e18, "1 E"}, SiCase{1e21, "1 Z"},
                      SiCase{1e24, "1 Y"}, SiCase{0.001234567, "1.235 m"},
                      SiCase{-0.000302, "-302 \u00B5"}, SiCase{302.1, "302.1 "}, SiCase{1.0, "1 "},
                      SiCase{0.9999, "999.9 m"}, SiCase{0.99996, "1000 m"},
                      // At 1e-25 the rule still scales: k = -9 is written as e-27, no blank.
                      SiCase{1e-25, "100e-27"}, SiCase{9.99e-26, "9.99e-26 "},
                      SiCase{5e-27, "5e-27 "}, SiCase{2e27, "2e27"}, SiCase{1e30, "1000e27"},
                      SiCase{1e40, "1e+13e27"}, SiCase{-4.2e-26, "-4.2e-26 "}));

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
