// SPDX-License-Identifier: MIT
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "malvorin/NumberText.h"

using malvorin::numberText;
using malvorin::parseReal;

namespace {

// Checks the conversion between numbers and text in both directions. The table drives one
// parameterised test, which compares the text with the expected one and then parses it back to the
// same double. The separate tests cover integers, an accumulated sum, a locale with a decimal
// comma, and the replies that parseReal takes or refuses.
struct Case {
    double value;
    const char* text;
};

class NumberTextCases : public ::testing::TestWithParam<Case> {};

TEST_P(NumberTextCases, ShortestRoundTripInTheSystemsForm) {
    const auto& c = GetParam();
    // This comparison alone guards the sign of zero, because -0.0 == 0.0 holds in the read-back
    // below.
    EXPECT_EQ(numberText(c.value), c.text);
    // The text reads back as exactly the same double.
    auto back = parseReal(numberText(c.value));
    // An assertion, since *back on an empty optional would be undefined.
    ASSERT_TRUE(back.has_value());
    // NaN is unequal to itself, so it needs its own check.
    if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(*back));
    else
        EXPECT_EQ(*back, c.value);
}

// Neighbouring rows pin where the form changes: 9999999999999998.0 is plain but 1e+16 has an
// exponent, and 0.0001 is plain but 2.1e-05 is not. Whole doubles keep ".0".
INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextCases,
    ::testing::Values(Case{0.060000000000000005, "0.060000000000000005"},
                      Case{0.1 + 0.2, "0.30000000000000004"}, Case{1e-06, "1e-06"},
                      Case{2.1e-05, "2.1e-05"}, Case{9.999999999999999e-06, "9.999999999999999e-06"},
                      Case{10 * 1e-06, "9.999999999999999e-06"}, Case{1e+16, "1e+16"},
                      Case{9999999999999998.0, "9999999999999998.0"}, Case{10.0, "10.0"},
                      Case{0.0001, "0.0001"}, Case{-0.1, "-0.1"}, Case{0.225, "0.225"},
                      Case{2.0, "2.0"}, Case{0.0, "0.0"}, Case{-0.0, "-0.0"}, Case{1.27, "1.27"},
                      Case{0.00039999999999999996, "0.00039999999999999996"},
                      Case{1.5e-06, "1.5e-06"}, Case{123456.789, "123456.789"},
                      Case{1.5e+300, "1.5e+300"}, Case{5e-324, "5e-324"},
                      Case{std::numeric_limits<double>::infinity(), "inf"},
                      Case{-std::numeric_limits<double>::infinity(), "-inf"},
                      Case{std::numeric_limits<double>::quiet_NaN(), "nan"}));

TEST(NumberText, IntegersArePlainDecimal) {
    // The argument's type decides the form: the integer 0 gives "0", while the double 0.0 in the
    // table gives "0.0".
    EXPECT_EQ(numberText(0), "0");
    EXPECT_EQ(numberText(54), "54");
    EXPECT_EQ(numberText(-7), "-7");
    EXPECT_EQ(numberText(32768LL), "32768");
}

TEST(NumberText, RunningSumOfARampMatchesTheInstrumentLog) {
    // 0.01 added six times does not land on 0.06.
    double v = 0;
    // The error comes from repeated addition, so the loop must not be replaced by 6 * 0.01.
    for (int i = 0; i < 6; ++i)
        v += 0.01;
    EXPECT_EQ(numberText(v), "0.060000000000000005");
}

TEST(NumberText, IndependentOfTheCLocale) {
#ifdef FPP_TEST_LOCPATH
    // The German locale compiled into the build tree, where the system has none.
    setenv("LOCPATH", FPP_TEST_LOCPATH, 1);
#endif
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string that the pointer refers to.
    std::string saved = old ? old : "C";
    // A failed setlocale changes nothing, so skipping here leaves no locale to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "German locale not installed";
    EXPECT_EQ(numberText(0.1), "0.1");
    EXPECT_EQ(parseReal("0.1").value_or(0), 0.1);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ParseReal, AcceptsWhatAReplyMayHoldAndRefusesTheRest) {
    // An empty optional never equals a number, so these comparisons also fail when the text is
    // refused.
    EXPECT_EQ(parseReal(" 1.5\r\n"), 1.5);
    EXPECT_EQ(parseReal("+2"), 2.0);
    EXPECT_EQ(parseReal("-3e-2"), -0.03);
    EXPECT_EQ(parseReal("1.5E3"), 1500.0);
    EXPECT_EQ(parseReal("1e+5"), 1e5);
    EXPECT_FALSE(parseReal("").has_value());
    EXPECT_FALSE(parseReal("   ").has_value());
    EXPECT_FALSE(parseReal("1e-5.5").has_value());
    EXPECT_FALSE(parseReal("abc").has_value());
    EXPECT_FALSE(parseReal("1,5").has_value());
    EXPECT_FALSE(parseReal("--1").has_value());
    EXPECT_FALSE(parseReal("+-1").has_value());
    // Overflow is not a refusal: the result is infinity.
    EXPECT_EQ(parseReal("1e999"), std::numeric_limits<double>::infinity());
}

} // namespace
