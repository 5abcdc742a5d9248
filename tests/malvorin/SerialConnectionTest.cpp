// SPDX-License-Identifier: MIT
#include "malvorin/SerialConnection.h"

#include "CancelDuringRead.h"
#include "PtyPair.h"
#include "malvorin/Errors.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

using malvorin::SerialConnection;
using malvorin::test::PtyPair;
using Clock = std::chrono::steady_clock;
using malvorin::test::expectCancelEndsTheWait;

class SerialTransport : public testing::Test {
protected:
    void SetUp() override {
        saved_ = malvorin::replyTimeout();
        malvorin::setReplyTimeout(0.3);
    }
    void TearDown() override { malvorin::setReplyTimeout(saved_); }

    PtyPair pty;

private:
    double saved_ = 0;
};

TEST_F(SerialTransport, ReplyIsOneLineWithItsLineFeed) {
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    pty.send("1.5\n[1;2]\n");
    EXPECT_EQ(link.read(), "1.5\n");
    EXPECT_EQ(link.read(), "[1;2]\n"); // the second line waited for the next read
}

TEST_F(SerialTransport, ReadWithoutWaitLeavesTheLineForTheNextRead) {
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    pty.send("Hello World\n");
    ASSERT_TRUE(pty.waitUntilReadable()); // the line is there to be taken
    const auto start = Clock::now();
    EXPECT_EQ(link.read(false), "");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_EQ(link.read(), "Hello World\n");
}

TEST_F(SerialTransport, LineWithoutLineFeedEndsWhenAByteFailsToArrive) {
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    std::thread instrument([&] {
        pty.send("1.");
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // within the byte time-out
        pty.send("5");
    });
    const auto start = Clock::now();
    EXPECT_EQ(link.read(), "1.5");
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(140));
    instrument.join();
}

TEST_F(SerialTransport, SilentInstrumentEndsInTimeoutError) {
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    EXPECT_THROW(link.read(), malvorin::TimeoutError);
}

TEST_F(SerialTransport, SilentInstrumentTimeoutNamesItsBound) {
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    try {
        link.read();
        FAIL() << "no time-out";
    } catch (const malvorin::TimeoutError& e) {
        EXPECT_DOUBLE_EQ(e.seconds(), 0.3);
    }
}

// A stop request must not wait out a long reply bound: the raised flag ends
// the wait with CancelledError, while a reply already there is still read.
TEST_F(SerialTransport, RaisedCancelFlagEndsTheWaitButNotAReplyThatIsThere) {
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    std::atomic<bool> cancel{false};
    expectCancelEndsTheWait(link, cancel);

    pty.send("1.5\n");
    ASSERT_TRUE(pty.waitUntilReadable()); // already there when the read begins
    EXPECT_EQ(link.read(), "1.5\n");
    link.setCancelFlag(nullptr);
    malvorin::setReplyTimeout(0.3);
    EXPECT_THROW(link.read(), malvorin::TimeoutError);
}

TEST_F(SerialTransport, LineThatNeverEndsEndsInTimeoutError) {
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    std::atomic<bool> done{false};
    std::thread instrument([&] {
        for (int i = 0; i < 40 && !done; ++i) {
            pty.send("x");
            // Bytes closer together than the byte time-out: the line never pauses.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto start = Clock::now();
    EXPECT_THROW(link.read(), malvorin::TimeoutError);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(700));
    done = true;
    instrument.join();
}

TEST_F(SerialTransport, WritesTheBytesAsGivenWithoutTerminator) {
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    link.write("µA ");
    link.write(std::string_view("\x00\xff", 2));
    EXPECT_EQ(pty.receive(6), std::string("\xc2\xb5"
                                          "A \x00\xff",
                                          6));
}

TEST_F(SerialTransport, OpeningDiscardsWaitingInputAndMarksThePortBusy) {
    pty.send("stale\n");
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    EXPECT_THROW(SerialConnection(pty.slavePath()), malvorin::ConnectionError);
    pty.send("fresh\n");
    EXPECT_EQ(link.read(), "fresh\n");
    EXPECT_EQ(link.toString(), "<Serial/USB " + pty.slavePath() + " />");
}

TEST_F(SerialTransport, ReopeningDoesNotDiscardWhatTheInstrumentHasNotReadYet) {
    {
        SerialConnection link(pty.slavePath(), 0.1, 0.1);
        link.write("smu1 set voltage 0.5");
    }
    SerialConnection again(pty.slavePath(), 0.1, 0.1);
    EXPECT_EQ(pty.receive(20), "smu1 set voltage 0.5");
}

TEST_F(SerialTransport, InvalidUtf8IsADecodeError) {
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    pty.send("\xc3\x28\n");
    EXPECT_THROW(link.read(), malvorin::DecodeError);
}

// The bounded read of a greeting: the line and no more, what arrived of an
// unfinished line once the time is up (the reply bound of 0.3 s is not what
// ends it), and bytes that are not text as a decode error.
TEST_F(SerialTransport, ReadWithinEndsAtTheLineOrTheGivenTime) {
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    pty.send("Hello World\nrest\n");
    EXPECT_EQ(link.readWithin(0.1), "Hello World\n");
    EXPECT_EQ(link.readWithin(0.1), "rest\n");
    pty.send("Hello");
    EXPECT_EQ(link.readWithin(0.05), "Hello");
    EXPECT_EQ(link.readWithin(0.05), "") << "silence";
    pty.send("\xc3\x28\n");
    EXPECT_THROW(link.readWithin(0.1), malvorin::DecodeError);
}

TEST_F(SerialTransport, VanishedPortAndClosedLinkAreErrors) {
    EXPECT_THROW(SerialConnection("/dev/no-such-port"), malvorin::ConnectionError);
    SerialConnection link(pty.slavePath(), 0.1, 0.1);
    pty.closeMaster();
    EXPECT_THROW(link.read(), malvorin::ConnectionClosedError);
    link.close();
    link.close();
    EXPECT_EQ(link.read(false), ""); // touches nothing
    EXPECT_THROW(link.read(), malvorin::ConnectionClosedError);
    EXPECT_THROW(link.write("x"), malvorin::ConnectionClosedError);
}

} // namespace
