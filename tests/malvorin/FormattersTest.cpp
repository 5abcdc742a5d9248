// SPDX-License-Identifier: MIT
#include "malvorin/Formatters.h"

#include "LogCapture.h"
#include "malvorin/Errors.h"
#include "malvorin/Logging.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using malvorin::Lines;
using malvorin::Matrix;
using malvorin::Reply;
using malvorin::Vector;

// Checks how reply text becomes a typed value. The automatic formatter picks the kind from the
// shape of the text and falls back to text or lines, while the array, matrix and number formatters
// demand their own form and throw ParseError otherwise. A table finds formatters by name. Each
// AutoCase pairs a reply with the value expected from the automatic one, and the parameterised
// suite runs once for each pair.
struct AutoCase {
    const char* reply;
    Reply expected;
};

class AutoFormatter : public testing::TestWithParam<AutoCase> {};

TEST_P(AutoFormatter, ParsesReplyIntoItsKind) {
    const auto& c = GetParam();
    EXPECT_EQ(malvorin::process_auto(std::string(c.reply)), c.expected) << "reply: " << c.reply;
}

// Text that matches no numeric shape still loses the brackets and line feeds at its ends, so
// "[1,2,3]" becomes "1,2,3", and an inner line feed splits it into lines. A carriage return is not
// removed, so "1.5\r" stays text.
INSTANTIATE_TEST_SUITE_P(
    Replies, AutoFormatter,
    testing::Values(AutoCase{"1.25\n", 1.25}, AutoCase{"-3", -3.0}, AutoCase{"+2.5e-3", 2.5e-3},
                    AutoCase{"[1.5;2.5;3]", Vector{1.5, 2.5, 3.0}}, AutoCase{"[7]\n", Vector{7.0}},
                    AutoCase{"[0.5,0.001]", Matrix{{0.5, 0.001}}},
                    AutoCase{"[0.5,0.001;0.6,0.002]\n", Matrix{{0.5, 0.001}, {0.6, 0.002}}},
                    // Forms the instrument never writes are not numbers.
                    AutoCase{"[1,2,3]\n", std::string("1,2,3")},
                    AutoCase{"1e+5", std::string("1e+5")}, AutoCase{"1.5E3", std::string("1.5E3")},
                    AutoCase{"1.5\r\n", std::string("1.5\r")},
                    AutoCase{"1.25\n\n", std::string("1.25")}, AutoCase{"a\nb\n", Lines{"a", "b"}},
                    AutoCase{"[x\ny]", Lines{"x", "y"}}, AutoCase{"true", std::string("true")},
                    AutoCase{"", std::string("")}, AutoCase{"R-860\n", std::string("R-860")},
                    AutoCase{"Hello World\n", std::string("Hello World")}));

TEST(AutoFormatterErrors, AbsentStaysAbsentAndBadExponentFails) {
    EXPECT_EQ(malvorin::process_auto(std::nullopt), Reply());
    // The pattern allows a fraction in the exponent; the number does not.
    EXPECT_THROW(malvorin::process_auto(std::string("1e-5.5")), malvorin::ParseError);
    // One bad element fails the whole vector; there is no falling back to text.
    EXPECT_THROW(malvorin::process_auto(std::string("[1e-5.5;2]")), malvorin::ParseError);
}

// Builds "[0;1;...;19999]". A matcher that recurses for each repetition could run out of stack on
// a reply of this length.
TEST(AutoFormatterErrors, LongReplyDoesNotExhaustTheMatcher) {
    std::string reply = "[";
    for (int i = 0; i < 20000; ++i) {
        if (i > 0)
            reply += ';';
        reply += std::to_string(i);
    }
    reply += "]\n";
    const Reply parsed = malvorin::process_auto(reply);
    ASSERT_TRUE(std::holds_alternative<Vector>(parsed));
    EXPECT_EQ(std::get<Vector>(parsed).size(), 20000u);
}

TEST(NamedFormatters, ConvertAsTheirNameSays) {
    // Brackets, semicolons and line feeds go from both ends in any mixture, while the comma inside
    // stays.
    EXPECT_EQ(malvorin::process_strip("\n[;1,2;]\n"), "1,2");
    EXPECT_EQ(malvorin::process_strip("[]"), "");
    EXPECT_EQ(malvorin::process_array("[1;-2.5e-1]\n"), (Vector{1.0, -0.25}));
    // The named formatters are more lenient than the automatic one: a capital E, blanks around a
    // value and missing brackets are all accepted.
    EXPECT_EQ(malvorin::process_array("1E3; 2 "), (Vector{1000.0, 2.0}));
    EXPECT_EQ(malvorin::process_matrix("[1,2;3,4]"), (Matrix{{1, 2}, {3, 4}}));
    EXPECT_DOUBLE_EQ(malvorin::process_number(" 1.5\r\n"), 1.5);
    // NaN is not equal to itself, so a comparison would not do here.
    EXPECT_TRUE(std::isnan(malvorin::process_number("nan")));
}

TEST(NamedFormatters, MalformedRepliesRaiseParseError) {
    // A missing element, as in "[1;;2]", is an error and is neither skipped nor read as zero.
    // "1,2" fails because only semicolons separate the values of an array.
    for (const char* bad : {"", "[]", "[1;;2]", "1,2", "abc", "1.2.3"})
        EXPECT_THROW(malvorin::process_array(bad), malvorin::ParseError) << bad;
    for (const char* bad : {"[1,]", "[1,,2]", ""})
        EXPECT_THROW(malvorin::process_matrix(bad), malvorin::ParseError) << bad;
    // The whole text has to be a number: "1.5x" does not pass as 1.5, and "0x10" is refused
    // although strtod would read it as 16.
    for (const char* bad : {"", "1.5x", "--1", "0x10"})
        EXPECT_THROW(malvorin::process_number(bad), malvorin::ParseError) << bad;
}

TEST(FormatterTable, DispatchesByNameAndHandlesAbsent) {
    const std::optional<std::string> text = "[1;2]\n";
    EXPECT_EQ(malvorin::format("auto", text), Reply(Vector{1, 2}));
    EXPECT_EQ(malvorin::format("array", text), Reply(Vector{1, 2}));
    EXPECT_EQ(malvorin::format("strip", text), Reply(std::string("1;2")));
    // Unlike strip, none keeps the brackets and the line feed.
    EXPECT_EQ(malvorin::format("none", text), Reply(*text));
    EXPECT_EQ(malvorin::format("number", std::string("4\n")), Reply(4.0));
    EXPECT_EQ(malvorin::format("matrix", std::string("[1,2]")), Reply(Matrix{{1, 2}}));

    EXPECT_EQ(malvorin::format("none", std::nullopt), Reply());
    EXPECT_EQ(malvorin::format("auto", std::nullopt), Reply());
    // These four need text to work on, so an absent reply is an error for them, while none and
    // auto pass it on.
    for (const char* name : {"strip", "array", "matrix", "number"}) {
        EXPECT_TRUE(malvorin::hasFormatter(name));
        EXPECT_THROW(malvorin::format(name, std::nullopt), malvorin::ParseError) << name;
    }
}

// An unknown name is no failure: the caller gets the raw text, and one warning is logged. Asking
// hasFormatter first adds no line of its own to the log.
TEST(FormatterTable, UnknownNameGivesRawTextAndWarns) {
    malvorin::test::LogCapture log(malvorin::logging::libraryLogger());
    EXPECT_FALSE(malvorin::hasFormatter("json"));
    EXPECT_EQ(malvorin::format("json", std::string("[1;2]\n")), Reply(std::string("[1;2]\n")));
    EXPECT_EQ(log.text(), "Malvorin - warning - Formatter not found\n");
}

} // namespace
