// SPDX-License-Identifier: MIT
// A device search that is given up: before it greets a port, and while it
// waits on a port that never answers.
#include "measurement/DeviceSearch.h"

#include "malvorin/Errors.h"
#include "tests/malvorin/PtyPair.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using malvorin::test::PtyPair;

// A terminal listed as the search's extra serial port for the test's time.
// Its far side is held open too, so that the test's side reads what the
// search writes rather than a hang-up between the search's opens.
class ExtraPort {
public:
    explicit ExtraPort(const PtyPair& terminal)
        : held_(::open(terminal.slavePath().c_str(), O_RDWR | O_NOCTTY)) {
        ::setenv("MALVORIN_EXTRA_PORTS", terminal.slavePath().c_str(), 1);
    }
    ~ExtraPort() {
        ::unsetenv("MALVORIN_EXTRA_PORTS");
        if (held_ >= 0)
            ::close(held_);
    }
    ExtraPort(const ExtraPort&) = delete;
    ExtraPort& operator=(const ExtraPort&) = delete;
    bool ready() const { return held_ >= 0; }

private:
    int held_;
};

// A silent terminal as the only extra port, and a search with a flag.
class SilentPortSearch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(extra.ready()); }

    PtyPair terminal;
    const ExtraPort extra{terminal};
    std::atomic<bool> cancel{false};
    const DeviceSearch search{[](const QString&, const QString&) {}, &cancel};
};

} // namespace

TEST(DeviceSearchCancel, RaisedBeforeTheFirstPortGreetsNothing) {
    PtyPair terminal;
    const ExtraPort extra(terminal);
    ASSERT_TRUE(extra.ready());
    std::atomic<bool> cancel{false};
    QStringList lines;
    const DeviceSearch search(
        [&](const QString& text, const QString&) {
            lines << text;
            cancel = true;
        },
        &cancel);
    EXPECT_THROW(search.searchUsb(), malvorin::CancelledError);
    EXPECT_EQ(lines, QStringList{QStringLiteral("Searching USB ports for connected systems...")});
    EXPECT_EQ(terminal.receive(1, 200), "") << "no greeting after the stop";
}

// A silent port would end the search with "could not find" after its 0.1 s;
// raised while the greeting waits, the flag ends the search with the stop,
// and no warning is made of it.
TEST_F(SilentPortSearch, TheFlagRaisedWhileThePortIsGreetedEndsTheSearch) {
    auto outcome = std::async(std::launch::async, [&] { return search.searchUsb(); });
    ASSERT_EQ(terminal.receive(10), "zize hello");
    cancel = true;
    EXPECT_THROW(outcome.get(), malvorin::CancelledError);
}

TEST_F(SilentPortSearch, WithoutTheFlagThePortIsOnlyNotAnInstrument) {
    const DeviceSearch::Result found = search.searchUsb();
    EXPECT_TRUE(found.addresses.isEmpty());
    EXPECT_EQ(found.warning,
              QStringLiteral("Could not find any systems, check the connections and try again"));
}
