// SPDX-License-Identifier: MIT
#include "update/Pep440Version.h"

#include <gtest/gtest.h>
#include <ostream>

using fpp::update::Pep440Version;

namespace {

// Checks version parsing and ordering against tables of PEP 440 spellings. One table compares the
// normalized form of each parsed text with the expected one, a list holds texts that must not
// parse, and a second table compares pairs of versions in both directions. The pairs are parsed
// through version(), which records a failure for a text that does not parse and carries on with
// version 0 in its place.
Pep440Version version(const char* text) {
    const auto parsed = Pep440Version::parse(QString::fromUtf8(text));
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(*Pep440Version::parse(QStringLiteral("0")));
}

struct Spelling {
    const char* text;
    const char* normalized;
};

// googletest finds this overload through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing parameter would be printed as raw bytes, not as the text.
void PrintTo(const Spelling& s, std::ostream* os) {
    *os << '"' << s.text << '"';
}

class Pep440Normalisation : public testing::TestWithParam<Spelling> {};

TEST_P(Pep440Normalisation, ParsesToCanonicalText) {
    const auto parsed = Pep440Version::parse(QString::fromUtf8(GetParam().text));
    // This must be an ASSERT: the next line dereferences the result, which is empty when parsing
    // failed.
    ASSERT_TRUE(parsed.has_value()) << GetParam().text;
    EXPECT_EQ(parsed->normalized().toStdString(), GetParam().normalized);
}

// The rows pair free spellings with one canonical form. A leading v and outer white space go, c,
// pre and preview all become rc, and a missing number counts as 0, so 1.0alpha gives 1.0a0. A bare
// number after a dash is a post release, so 1.0-1 gives 1.0.post1. Epoch 0 is dropped, leading
// zeros vanish (01.002.0 gives 1.2.0), and local parts are put in lower case and joined by dots.
INSTANTIATE_TEST_SUITE_P(
    Spellings, Pep440Normalisation,
    testing::Values(Spelling{"2.1.1", "2.1.1"}, Spelling{"v2.1.2", "2.1.2"},
                    Spelling{"V2.1.2", "2.1.2"}, Spelling{"  2.2.0\r\n", "2.2.0"},
                    Spelling{"2.2.0-beta1", "2.2.0b1"}, Spelling{"2.2.0.beta1", "2.2.0b1"},
                    Spelling{"2.2.0rc1", "2.2.0rc1"}, Spelling{"1.0alpha", "1.0a0"},
                    Spelling{"1.0_a_2", "1.0a2"}, Spelling{"1.0c3", "1.0rc3"},
                    Spelling{"1.0pre3", "1.0rc3"}, Spelling{"1.0-preview.3", "1.0rc3"},
                    Spelling{"1.0RC1", "1.0rc1"}, Spelling{"1!1.0", "1!1.0"},
                    Spelling{"0!1.0", "1.0"}, Spelling{"1.0-1", "1.0.post1"},
                    Spelling{"1.0post", "1.0.post0"}, Spelling{"1.0.rev2", "1.0.post2"},
                    Spelling{"1.0-r3", "1.0.post3"}, Spelling{"1.0.dev", "1.0.dev0"},
                    Spelling{"1.0-DEV_4", "1.0.dev4"}, Spelling{"01.002.0", "1.2.0"},
                    Spelling{"1.0+ABC-5_x", "1.0+abc.5.x"}, Spelling{"1.0+abc.05", "1.0+abc.5"},
                    Spelling{"1.2.3.4.5.6", "1.2.3.4.5.6"},
                    Spelling{"2!1.0a1.post2.dev3+local.7", "2!1.0a1.post2.dev3+local.7"}));

TEST(Pep440Version, RejectsTextsThatAreNoVersion) {
    for (const char* text : {"latest", "", "   ", "1..0", "1.", ".1", "1.0+", "1.0+a..b", "1.0-",
                             "a1.0", "1.0 beta 1", "1.0.0.", "1!", "vv1.0", "1.0 2.0", "١.٠"}) {
        EXPECT_FALSE(Pep440Version::parse(QString::fromUtf8(text)).has_value()) << text;
    }
}

enum class Order { Less, Equal, Greater };

struct Comparison {
    const char* left;
    Order order;
    const char* right;
};

void PrintTo(const Comparison& c, std::ostream* os) {
    const char* op = c.order == Order::Less ? " < " : c.order == Order::Equal ? " == " : " > ";
    *os << c.left << op << c.right;
}

class Pep440Ordering : public testing::TestWithParam<Comparison> {};

TEST_P(Pep440Ordering, OrdersAsPackagingDoes) {
    const Pep440Version a = version(GetParam().left);
    const Pep440Version b = version(GetParam().right);
    switch (GetParam().order) {
    case Order::Less:
        // Checking the mirrored operator and the inequality as well makes the operators agree with
        // one another, not just give the one expected answer.
        EXPECT_TRUE(a < b && b > a && a != b) << GetParam().left << " < " << GetParam().right;
        break;
    case Order::Equal:
        // Equality must hold for the ordering too: neither side may come first. Since 1.0 equals
        // 1.0.0, comparing the normalized texts would not do.
        EXPECT_TRUE(a == b && !(a < b) && !(b < a))
            << GetParam().left << " == " << GetParam().right;
        break;
    case Order::Greater:
        EXPECT_TRUE(a > b && b < a && a != b) << GetParam().left << " > " << GetParam().right;
        break;
    }
}

// Taken together, the rows give the order 1.0.dev1, 1.0a1, 1.0b1, 1.0rc1, 1.0, 1.0+abc, 1.0.post1,
// 1.0.1. A dev release sits just below what it leads to, so 1.0.post1.dev1 falls between 1.0 and
// 1.0.post1. The row of long nines has more than 20 digits, beyond a 64-bit integer, so release
// numbers must be compared without converting them to one.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Pep440Ordering,
    testing::Values(
        // Numeric, not textual, release comparison; trailing zeros do not count.
        Comparison{"2.10.0", Order::Greater, "2.1.1"}, Comparison{"2.2.0", Order::Greater, "2.1.1"},
        Comparison{"2.0.9", Order::Less, "2.1.1"}, Comparison{"1.0", Order::Equal, "1.0.0"},
        Comparison{"1.0.0.0", Order::Equal, "1"}, Comparison{"1.0.1", Order::Greater, "1.0"},
        Comparison{"1.01", Order::Equal, "1.1"},
        Comparison{"99999999999999999999999.0", Order::Greater, "9999999999999999999999.0"},
        // Epochs outrank releases.
        Comparison{"1!1.0", Order::Greater, "2.0"}, Comparison{"0!2.0", Order::Equal, "2.0"},
        // Pre-releases.
        Comparison{"2.2.0rc1", Order::Greater, "2.1.1"},
        Comparison{"2.2.0rc1", Order::Less, "2.2.0"}, Comparison{"1.0a1", Order::Less, "1.0b1"},
        Comparison{"1.0b2", Order::Less, "1.0rc1"}, Comparison{"1.0c1", Order::Equal, "1.0rc1"},
        Comparison{"1.0a2", Order::Less, "1.0a10"}, Comparison{"1.0alpha", Order::Equal, "1.0a0"},
        // Post releases.
        Comparison{"1.0.post1", Order::Greater, "1.0"},
        Comparison{"1.0-1", Order::Equal, "1.0.post1"},
        Comparison{"1.0rev1", Order::Equal, "1.0.post1"},
        Comparison{"1.0.post1", Order::Less, "1.0.1"},
        Comparison{"1.0rc1.post1", Order::Less, "1.0"},
        Comparison{"1.0rc1.post1", Order::Greater, "1.0rc1"},
        // Dev releases come before everything else of their release.
        Comparison{"1.0.dev1", Order::Less, "1.0a1"}, Comparison{"1.0a1", Order::Less, "1.0"},
        Comparison{"1.0.dev1", Order::Less, "1.0.dev2"},
        Comparison{"1.0a1.dev1", Order::Less, "1.0a1"},
        Comparison{"1.0.post1.dev1", Order::Less, "1.0.post1"},
        Comparison{"1.0.post1.dev1", Order::Greater, "1.0"},
        Comparison{"1.0.dev1", Order::Greater, "0.9"},
        // Local versions: after the public one; numbers above names; longer wins a tie.
        Comparison{"1.0+abc", Order::Greater, "1.0"},
        Comparison{"1.0+abc", Order::Less, "1.0.post1"},
        Comparison{"1.0+abc", Order::Less, "1.0+abd"}, Comparison{"1.0+abc", Order::Less, "1.0+1"},
        Comparison{"1.0+2", Order::Less, "1.0+10"}, Comparison{"1.0+abc", Order::Less, "1.0+abc.1"},
        Comparison{"1.0+abc.5", Order::Equal, "1.0+ABC-05"},
        Comparison{"1.0+abc.5", Order::Greater, "1.0+abc.xyz"}));

} // namespace
