// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/CommandSplitter.h"

#include <gtest/gtest.h>

namespace {

using malvorin::sim::CommandSplitter;

// Feeds byte streams to a CommandSplitter and checks where it cuts them. Each row of the table
// gives the chunks, the commands feed must return while bytes arrive, and those flush must
// release. The parameterised test runs each row on a splitter of its own, and a separate test
// floods one splitter and checks that it recovers. No real time passes: the pause is simply the
// call to flush.
struct SplitCase {
    const char* name;
    QList<QByteArray> chunks;   // arriving one after another without a pause
    QList<QByteArray> at_once;  // commands known complete while bytes arrive
    QList<QByteArray> at_pause; // what the following pause ends
};

class CommandSplitterTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandSplitterTest, SplitsTheStreamIntoCommands) {
    const SplitCase& c = GetParam();
    CommandSplitter splitter;
    QList<QByteArray> atOnce;
    for (const QByteArray& chunk : c.chunks) {
        // Gathers the results of all chunks in one list, so a row says what comes out before the
        // pause, not which chunk released it.
        atOnce += splitter.feed(chunk);
    }
    EXPECT_EQ(atOnce, c.at_once);
    // Something may be pending only if the row expects flush to yield it: for "BlanksOnly" bytes
    // were fed, yet nothing counts as pending.
    EXPECT_EQ(splitter.hasPending(), !c.at_pause.isEmpty());
    EXPECT_EQ(splitter.flush(), c.at_pause);
    EXPECT_FALSE(splitter.hasPending());
}

const QByteArray kLong(CommandSplitter::kMaxCommandBytes, 'x');
// Must stay below kLong: objects at namespace scope in one file are initialised in the order
// written.
const QByteArray kLongPlus = kLong + "yz";

// A command ending in a number cannot be known complete, as "0.5" might go on as "0.55"; the head
// of another command, a line end or the pause ends it. The lambda turns each row's name into part
// of the test's name, so names must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Streams, CommandSplitterTest,
    ::testing::Values(
        SplitCase{"FixedEndIsCompleteAtOnce", {"smu1 measure"}, {"smu1 measure"}, {}},
        SplitCase{
            "ArgumentEndWaitsForPause", {"smu1 set voltage 0.5"}, {}, {"smu1 set voltage 0.5"}},
        SplitCase{"JoinedAfterNumber",
                  {"smu1 set voltage 0.5smu1 measure"},
                  {"smu1 set voltage 0.5", "smu1 measure"},
                  {}},
        SplitCase{"JoinedFixedWords",
                  {"product idserialzize hello"},
                  {"product id", "serial", "zize hello"},
                  {}},
        SplitCase{"ExponentArgumentThenHead",
                  {"smu1 set limiti 2.1e-05vsense1 measure"},
                  {"smu1 set limiti 2.1e-05", "vsense1 measure"},
                  {}},
        // "1e" must not be read as the start of "eeprom".
        SplitCase{"ArgumentBeforeEepromHead",
                  {"smu2 oneshot 1eeprom set 16383 7"},
                  {"smu2 oneshot 1"},
                  {"eeprom set 16383 7"}},
        SplitCase{"NegativeArguments",
                  {"smu1 oneshot -0.1smu1 oneshot 0"},
                  {"smu1 oneshot -0.1"},
                  {"smu1 oneshot 0"}},
        SplitCase{"CommandInPieces", {"smu1 me", "asure"}, {"smu1 measure"}, {}},
        SplitCase{
            "NumberInPiecesWaits", {"smu1 set voltage 0.", "25"}, {}, {"smu1 set voltage 0.25"}},
        SplitCase{"LineEndsSeparate",
                  {"io digital write 54 1\r\nproduct id\n"},
                  {"io digital write 54 1", "product id"},
                  {}},
        SplitCase{"UnknownWaitsForPause", {"hello there"}, {}, {"hello there"}},
        SplitCase{"UnknownThenKnownIsOneCommand", {"hellosmu1 measure"}, {}, {"hellosmu1 measure"}},
        SplitCase{"OverlongIsCutOff", {kLong}, {kLong}, {}},
        SplitCase{"OverlongThenRest", {kLongPlus}, {kLong}, {"yz"}},
        SplitCase{"BlanksOnly", {"   "}, {}, {}}),
    [](const ::testing::TestParamInfo<SplitCase>& p) { return std::string(p.param.name); });

// Whatever floods in is cut into commands, and the commands that follow the
// flood are still found.
TEST(CommandSplitterFlood, FloodsAreCutAndTheLineRecovers) {
    CommandSplitter splitter;
    QByteArray joined;
    for (int k = 0; k < 20000; ++k) {
        joined += "smu1 measure";
    }
    // The copies have no separator, but each has a fixed end, so one feed must return them all
    // with nothing left for a pause.
    EXPECT_EQ(splitter.feed(joined).size(), 20000);
    QByteArray noise;
    std::uint32_t x = 12345;
    for (int k = 0; k < 200000; ++k) {
        // Unsigned arithmetic wraps at 32 bits and the start value is fixed, so each run sees the
        // same noise. The top byte is used because the low bits of such a generator repeat after
        // few steps.
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>(x >> 24);
    }
    splitter.feed(noise);
    // Ends whatever the noise left pending, so that it cannot join the command fed next.
    splitter.flush();
    EXPECT_EQ(splitter.feed("\nproduct id"), QList<QByteArray>({"product id"}));
}

} // namespace
