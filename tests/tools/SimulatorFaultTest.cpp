// SPDX-License-Identifier: MIT
// The injected faults that the host's error handling is tested against.
#include "tests/support/SimulatorProcess.h"
#include "tests/tools/RawSerialPort.h"
#include "tests/tools/RawTcpClient.h"

#include <gtest/gtest.h>

namespace {

using fpp::test::RawSerialPort;
using fpp::test::RawTcpClient;
using fpp::test::SimulatorProcess;

TEST(SimulatorFaultTest, GarbageReplacesRepliesOfMatchingCommandsOnly) {
    SimulatorProcess sim({"--garbage", "smu1 measure", "--garbage", "product"});
    RawTcpClient tcp(sim.tcpPort());
    EXPECT_EQ(tcp.exchange("smu1 measure"), "#?!\n");
    EXPECT_EQ(tcp.exchange("product id"), "#?!\n");
    EXPECT_EQ(tcp.exchange("smu2 measure"), "[0.0,0.0]\n");
    // A command without a reply gets no garbage either: replies keep the order
    // of their commands, so any would come before the next one.
    tcp.send("smu1 set voltage 1");
    ASSERT_TRUE(sim.waitForCommands(4, 2000));
    EXPECT_EQ(tcp.exchange("smu2 measure"), "[0.0,0.0]\n");
}

TEST(SimulatorFaultTest, GarbageReplacesSerialRepliesToo) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim({"--garbage", "smu1 measure"});
    RawSerialPort serial(sim.ptyPath());
    EXPECT_EQ(serial.exchange("smu1 measure"), "#?!\n");
    EXPECT_EQ(serial.exchange("smu2 measure"), "[0.0,0.0]\n");
}

TEST(SimulatorFaultTest, SilentCommandsGetNoReplyButStillAct) {
    SimulatorProcess sim({"--silent", "smu1 oneshot"});
    RawTcpClient tcp(sim.tcpPort());
    tcp.send("smu1 oneshot 0.6");
    ASSERT_TRUE(sim.waitForCommands(1, 2000));
    // Replies keep the order of their commands: one for the oneshot would come first.
    EXPECT_EQ(tcp.exchange("smu1 measure"), "[0.6,0.01]\n");
    EXPECT_EQ(sim.commands(), QStringList({"smu1 oneshot 0.6", "smu1 measure"}));
}

TEST(SimulatorFaultTest, DropAfterClosesTcpAndDeafensSerial) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim({"--drop-after", "3"});
    RawTcpClient tcp(sim.tcpPort());
    EXPECT_EQ(tcp.exchange("product id"), "R740\n");
    RawSerialPort serial(sim.ptyPath());
    EXPECT_EQ(serial.exchange("smu1 get range"), "1\n");
    EXPECT_EQ(tcp.exchange("serial").size(), 13); // the third command is still served
    EXPECT_TRUE(tcp.closedByPeer());
    serial.write("product id");
    ASSERT_TRUE(sim.waitForCommands(4, 2000)); // taken, and its reply decided on
    RawTcpClient late(sim.tcpPort());
    EXPECT_TRUE(late.closedByPeer()); // the simulator has moved on past it
    // Nothing is waiting on the port (the short wait only covers the terminal
    // layer's hand-over of bytes already written).
    EXPECT_FALSE(serial.waitUntilReadable(50));
    // Every command that arrived is still logged.
    EXPECT_EQ(sim.commands(),
              QStringList({"product id", "smu1 get range", "serial", "product id"}));
}

TEST(SimulatorFaultTest, ReplyDelayHoldsEachReplyBack) {
    SimulatorProcess sim({"--reply-delay-ms", "400"});
    RawTcpClient tcp(sim.tcpPort());
    tcp.send("product id");
    EXPECT_EQ(tcp.receive(100), "");
    EXPECT_EQ(tcp.receive(2000), "R740\n");
}

TEST(SimulatorFaultTest, ReplyDelayHoldsEachSerialReplyBack) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim({"--reply-delay-ms", "400"});
    RawSerialPort serial(sim.ptyPath());
    serial.write("zize hello");
    EXPECT_EQ(serial.readLine(100), "");
    EXPECT_EQ(serial.readLine(2000), "Hello World\n");
}

// The host ends a TCP reply at a 70 ms pause: pieces 300 ms apart arrive as
// two reads, and together they are the whole reply.
TEST(SimulatorFaultTest, SplitReplyArrivesInTwoPieces) {
    SimulatorProcess sim({"--split-reply-ms", "300"});
    RawTcpClient tcp(sim.tcpPort());
    const QByteArray first = tcp.exchange("smu1 oneshot 0.3");
    const QByteArray second = tcp.receive(2000);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(second.isEmpty());
    EXPECT_EQ(first + second, "[0.3,0.005]\n");
}

TEST(SimulatorFaultTest, ReadingTimeFollowsOversampling) {
    SimulatorProcess sim({"--reading-time", "0.1"});
    RawTcpClient tcp(sim.tcpPort());
    tcp.send("smu1 set osr 8"); // 0.8 s per reading
    tcp.send("smu1 measure");
    EXPECT_EQ(tcp.receive(300), "");
    EXPECT_EQ(tcp.receive(2000), "[0.0,0.0]\n");
    tcp.send("smu1 set osr 1"); // 6.25 ms
    EXPECT_EQ(tcp.exchange("smu1 measure", 300), "[0.0,0.0]\n");
}

QByteArray randomBytes(int size, std::uint32_t seed) {
    QByteArray bytes;
    for (int k = 0; k < size; ++k) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 24);
    }
    return bytes;
}

// Line noise from the host's side must neither stop nor confuse the instrument.
TEST(SimulatorRobustnessTest, SurvivesAFloodOfRandomBytesOverTcp) {
    SimulatorProcess sim;
    RawTcpClient tcp(sim.tcpPort());
    tcp.send(randomBytes(100000, 1));
    tcp.receive(300);
    EXPECT_EQ(tcp.exchange("product id"), "R740\n");
    EXPECT_TRUE(sim.isRunning());
}

TEST(SimulatorRobustnessTest, SurvivesAFloodOfRandomBytesOnTheSerialLine) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim;
    RawSerialPort serial(sim.ptyPath());
    serial.write(randomBytes(100000, 2));
    while (!serial.readLine(300).isEmpty()) {
    }
    EXPECT_EQ(serial.exchange("smu1 get range"), "1\n");
    EXPECT_TRUE(sim.isRunning());
}

} // namespace
