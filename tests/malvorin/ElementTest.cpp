// SPDX-License-Identifier: MIT
#include "malvorin/Element.h"

#include "malvorin/Reply.h"
#include "malvorin/SerialNumber.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace {

using malvorin::Element;

// Checks the values that pass between caller and instrument: the text an element is written as,
// the name of each reply kind and the packing of a serial number into 48 bits. Rendering is driven
// by a table in which each entry pairs an element with the exact text expected.
struct RenderCase {
    Element element;
    const char* text;
};

// Doubles use the shortest digits that read back as the same value, so 0.1 + 0.2 needs 17 of them,
// and 0.0 stays distinct from the integer 0. 9007199254740993 is 2^53 + 1, which a detour through
// double would change to ...992.
TEST(ElementRender, EachKindAsTheInstrumentReadsIt) {
    const RenderCase cases[] = {
        {"smu1", "smu1"},
        {std::string("two words"), "two words"},
        {0, "0"},
        {-42, "-42"},
        {9007199254740993LL, "9007199254740993"},
        {16383u, "16383"},
        {true, "True"},
        {false, "False"},
        {0.0, "0.0"},
        {0.5, "0.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-6, "1e-06"},
        {2.1e-5, "2.1e-05"},
        {1e16, "1e+16"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::vector<double>{1.5, 2.0}, "[1.5, 2.0]"},
        {std::vector<double>{}, "[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.element.render(), c.text);
}

TEST(ElementRender, IgnoresTheNumericLocale) {
#ifdef FPP_TEST_LOCPATH
    // The German locale compiled into the build tree, where the system has none.
    setenv("LOCPATH", FPP_TEST_LOCPATH, 1);
#endif
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string behind the pointer.
    const std::string saved = previous ? previous : "C";
    // German writes 0.1 as "0,1", and a comma would also clash with the separator inside a list.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(Element(0.1).render(), "0.1");
    EXPECT_EQ(Element(std::vector<double>{1.5}).render(), "[1.5]");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ReplyKind, NamesFollowTheAlternatives) {
    using malvorin::Reply;
    const auto nameOf = [](const Reply& r) {
        return std::string(malvorin::kindName(malvorin::kindOf(r)));
    };
    EXPECT_EQ(nameOf(Reply()), "absent");
    EXPECT_EQ(nameOf(std::string("x")), "text");
    EXPECT_EQ(nameOf(1.0), "real");
    EXPECT_EQ(nameOf(malvorin::Vector{}), "vector");
    EXPECT_EQ(nameOf(malvorin::Matrix{}), "matrix");
    EXPECT_EQ(nameOf(malvorin::Lines{}), "lines");
}

TEST(SerialNumberRecord, DecodesFieldByField) {
    using malvorin::SerialNumber;
    // With all 48 bits set each field shows its maximum: 16 bits for the board, 6 for the week, 8
    // each for year and model, 10 for the product.
    const SerialNumber all = SerialNumber::decode(0xFFFFFFFFFFFFull);
    EXPECT_EQ(all, (SerialNumber{65535, 63, 255, 255, 1023}));

    // product 5, model 2, year 24, week 17, board 300.
    const std::uint64_t packed = (5ull << 38) | (2ull << 30) | (24ull << 22) | (17ull << 16) | 300;
    EXPECT_EQ(SerialNumber::decode(packed), (SerialNumber{300, 17, 24, 2, 5}));
    EXPECT_EQ((SerialNumber{300, 17, 24, 2, 5}).encode(), packed);
    // Bits above 48 do not leak into the product.
    EXPECT_EQ(SerialNumber::decode(packed | (1ull << 50)), (SerialNumber{300, 17, 24, 2, 5}));
}

TEST(SerialNumberRecord, EncodingCutsEachFieldToItsWidth) {
    using malvorin::SerialNumber;
    // Each value is one full wrap plus a small rest: a week of 64 + 3 leaves 3. Without the cut,
    // the extra bit would spill into the field above.
    const SerialNumber wide{65536 + 7, 64 + 3, 256 + 1, 256 + 2, 1024 + 9};
    EXPECT_EQ(SerialNumber::decode(wide.encode()), (SerialNumber{7, 3, 1, 2, 9}));
}

} // namespace
