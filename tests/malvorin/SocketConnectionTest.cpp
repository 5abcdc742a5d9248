// SPDX-License-Identifier: MIT
#include "malvorin/SocketConnection.h"

#include "CancelDuringRead.h"
#include "ListeningPort.h"
#include "TcpPeer.h"
#include "malvorin/Errors.h"
#include "tests/support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using malvorin::SocketConnection;
using malvorin::test::TcpPeer;
using Clock = std::chrono::steady_clock;
using malvorin::test::expectCancelEndsTheWait;

// Restores the reply bound that a test shortens.
class ShortReplyBound : public testing::Test {
protected:
    void SetUp() override {
        saved_ = malvorin::replyTimeout();
        // In seconds: reads that have to fail do so after about 300 ms.
        malvorin::setReplyTimeout(0.3);
    }
    void TearDown() override { malvorin::setReplyTimeout(saved_); }

private:
    double saved_ = 0;
};

using TcpTransport = ShortReplyBound;

TEST_F(TcpTransport, QuietTimeDecidesWhereAReplyEnds) {
    // Each number is the pause before its step. The pieces of the first reply are 30 ms apart, and
    // "first" follows 100 ms after them, so the quiet time has to lie between 30 and 100 ms for
    // these reads to split as expected.
    TcpPeer peer({TcpPeer::send("[0.5,", 50), TcpPeer::send("0.001]\n", 30),
                  TcpPeer::send("first", 100), TcpPeer::send("second", 150)});
    SocketConnection link("127.0.0.1", peer.port());
    EXPECT_EQ(link.read(), "[0.5,0.001]\n"); // pieces 30 ms apart are one reply
    EXPECT_EQ(link.read(), "first");         // 150 ms apart they are two
    EXPECT_EQ(link.read(), "second");
}

TEST_F(TcpTransport, ReadWithoutWaitLastsTheQuietTimeAndConsumesWhatCame) {
    TcpPeer peer({TcpPeer::send("late", 30)});
    SocketConnection link("127.0.0.1", peer.port());
    const auto start = Clock::now();
    EXPECT_EQ(link.read(false), "late");
    // Text that arrives does not end the read at once: a full quiet time has to pass after it,
    // which sets this lower limit.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(70));
    const auto again = Clock::now();
    // The earlier text was consumed and nothing new came. Without waiting, that gives an empty
    // string where a plain read() would throw TimeoutError.
    EXPECT_EQ(link.read(false), "");
    EXPECT_GE(Clock::now() - again, std::chrono::milliseconds(69));
}

TEST_F(TcpTransport, WritesTheBytesAsGivenWithoutTerminator) {
    TcpPeer peer({TcpPeer::await(17)});
    SocketConnection link("127.0.0.1", peer.port());
    link.write("µA smu1");
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    link.write(std::string_view("\x01\x00\xff", 3));
    link.write("measure");
    // The peer records on its own thread, so the bytes may show up after write returns. The total
    // is 8 + 3 + 7 = 18, with "µ" counting as two bytes; a terminator added to any write would
    // make it longer.
    ASSERT_TRUE(fpp::test::waitFor([&] { return peer.received().size() >= 18; }, 2000));
    EXPECT_EQ(peer.received(), std::string("\xc2\xb5"
                                           "A smu1\x01\x00\xff"
                                           "measure",
                                           18));
}

TEST_F(TcpTransport, SilentInstrumentEndsInTimeoutError) {
    // A peer without steps still accepts and keeps the connection open, so the read meets silence
    // and not a close.
    TcpPeer peer({});
    SocketConnection link("127.0.0.1", peer.port());
    const auto start = Clock::now();
    EXPECT_THROW(link.read(), malvorin::TimeoutError);
    // Leaves 10 ms of tolerance below the 300 ms bound.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290));
}

TEST_F(TcpTransport, RaisedCancelFlagEndsTheWaitForAReply) {
    // The peer sends nothing, so no reply can end the wait in place of the flag.
    TcpPeer peer({});
    SocketConnection link("127.0.0.1", peer.port());
    std::atomic<bool> cancel{false};
    expectCancelEndsTheWait(link, cancel);
}

TEST_F(TcpTransport, ReplyThatNeverPausesEndsInTimeoutError) {
    std::vector<TcpPeer::Step> stream;
    // 40 bytes at 20 ms make about 800 ms of stream, with gaps too short to end a reply. The 300
    // ms bound therefore has to cover the whole reply and not restart with each byte.
    for (int i = 0; i < 40; ++i)
        stream.push_back(TcpPeer::send("x", 20));
    TcpPeer peer(stream);
    SocketConnection link("127.0.0.1", peer.port());
    const auto start = Clock::now();
    EXPECT_THROW(link.read(), malvorin::TimeoutError);
    // Below the 800 ms the stream lasts, so a read that followed it to its end would fail here.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(700));
}

TEST_F(TcpTransport, ClosedPeerEndsReadsWithConnectionClosedError) {
    // The close comes 10 ms after the text, while the read is still waiting out the quiet time.
    // What was collected has to be returned first and the close reported by the next read.
    TcpPeer peer({TcpPeer::send("1.5\n"), TcpPeer::close(10)});
    SocketConnection link("127.0.0.1", peer.port());
    EXPECT_EQ(link.read(), "1.5\n"); // the reply that came before the close
    EXPECT_THROW(link.read(), malvorin::ConnectionClosedError);
    // Even a read that does not wait reports the close, so an empty string keeps meaning "nothing
    // came".
    EXPECT_THROW(link.read(false), malvorin::ConnectionClosedError);

    // Here the connection closes before any byte, so there is no reply to hand out first.
    TcpPeer closing({TcpPeer::close(20)});
    SocketConnection second("127.0.0.1", closing.port());
    EXPECT_THROW(second.read(), malvorin::ConnectionClosedError);
}

TEST_F(TcpTransport, RepliesAreDecodedWhole) {
    // "µ" split across two pieces is still one character; a stray byte is not.
    TcpPeer peer({TcpPeer::send("1 \xc2"),
                  TcpPeer::send("\xb5"
                                "A",
                                10),
                  TcpPeer::send("bad \xff", 200)});
    SocketConnection link("127.0.0.1", peer.port());
    EXPECT_EQ(link.read(), "1 \xc2\xb5"
                           "A");
    // The 200 ms pause makes this a reply of its own. The byte 0xFF never occurs in UTF-8, so
    // waiting for more bytes could not complete it.
    EXPECT_THROW(link.read(), malvorin::DecodeError);
}

TEST_F(TcpTransport, OpeningFailuresAndClosedLinkAreErrors) {
    int refusedPort = 0;
    {
        // Takes a port and gives it up at the end of the block, which leaves a number where a
        // connection is refused.
        malvorin::test::ListeningPort gone;
        refusedPort = gone.port();
    }
    EXPECT_THROW(SocketConnection("127.0.0.1", refusedPort), malvorin::ConnectionError);
    // The .invalid domain is reserved and does not resolve, so this fails at the name lookup, yet
    // with the same error type as a refusal.
    EXPECT_THROW(SocketConnection("no-such-host.invalid", 8888), malvorin::ConnectionError);

    malvorin::test::ListeningPort open;
    SocketConnection link("127.0.0.1", open.port());
    EXPECT_EQ(link.toString(), "<Socket 127.0.0.1:" + std::to_string(open.port()) + " />");
    link.close();
    link.close(); // a second close does nothing
    // After its own close the link reports the same error as after the peer's.
    EXPECT_THROW(link.read(), malvorin::ConnectionClosedError);
    EXPECT_THROW(link.write("x"), malvorin::ConnectionClosedError);
}

} // namespace
