// SPDX-License-Identifier: MIT
// The launcher that every test folder uses, and the simulator's own start,
// discovery and end.
#include "tests/support/SimulatorProcess.h"

#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "tests/tools/RawSocket.h"
#include "tests/tools/RawTcpClient.h"

#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using fpp::test::RawSocket;
using fpp::test::RawTcpClient;
using fpp::test::SimulatorProcess;
using fpp::test::TempDir;
using fpp::test::waitFor;

// Sends payload to 127.0.0.1:port and collects the answers (at most 4 bytes
// read of each, as the host does) until quietMs pass without one.
struct Answer {
    QByteArray data;
    QString from;
};
std::vector<Answer> discover(int port, const QByteArray& payload,
                             std::uint32_t destination = RawSocket::kLoopback, int quietMs = 300) {
    RawSocket socket(RawSocket::Kind::Datagram);
    socket.allowBroadcast();
    socket.sendTo(payload, destination, port);
    std::vector<Answer> answers;
    while (socket.waitReadable(quietMs)) {
        char buffer[4];
        QString from;
        const int n = socket.receiveFrom(buffer, sizeof buffer, from);
        answers.push_back({QByteArray(buffer, std::max(n, 0)), from});
    }
    return answers;
}

TEST(SimulatorDiscoveryTest, AnswersMalvToTheSender) {
    SimulatorProcess sim;
    const auto answers = discover(sim.udpPort(), "malv");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].data, "malv");
    EXPECT_EQ(answers[0].from, "127.0.0.1");
    EXPECT_TRUE(discover(sim.udpPort(), "hello").empty());
}

TEST(SimulatorDiscoveryTest, AnswerTwiceSendsTwoDatagrams) {
    SimulatorProcess sim({"--answer-twice"});
    EXPECT_EQ(discover(sim.udpPort(), "malv").size(), 2u);
}

// Only inside the private namespace of netns-run, where the limited broadcast
// address leads to loopback (the tools_broadcast test runs it there).
TEST(SimulatorBroadcastTest, InstrumentsOnTheDiscoveryPortAllAnswerABroadcast) {
    // Windows has no such namespace: a broadcast there would leave the machine.
#ifdef _WIN32
    GTEST_SKIP() << "broadcasts only inside netns-run, which Windows has not";
#endif
    if (qEnvironmentVariable("NETNS_RUN_INSIDE") != "1") {
        GTEST_SKIP() << "needs netns-run";
    }
    const QStringList common{"--listen", "0.0.0.0", "--udp-port", "8889", "--no-serial"};
    SimulatorProcess first(common);
    SimulatorProcess second(common + QStringList{"--answer-twice"});
    const auto answers = discover(8889, "malv", RawSocket::kBroadcast);
    ASSERT_EQ(answers.size(), 3u);
    for (const Answer& a : answers) {
        EXPECT_EQ(a.data, "malv");
        EXPECT_EQ(a.from, "127.0.0.1");
    }
}

TEST(SimulatorProcessTest, ReportsWhatItOpened) {
    SimulatorProcess sim;
    EXPECT_GT(sim.tcpPort(), 0);
    EXPECT_GT(sim.udpPort(), 0);
    EXPECT_EQ(sim.tcpAddress(), QString("127.0.0.1:%1").arg(sim.tcpPort()));
    if (SimulatorProcess::hasOwnPty()) {
        EXPECT_TRUE(sim.ptyPath().startsWith("/dev/pts/")) << sim.ptyPath().toStdString();
    } else {
        EXPECT_TRUE(sim.ptyPath().isEmpty()) << sim.ptyPath().toStdString();
    }

    SimulatorProcess bare({"--no-serial", "--no-udp"});
    EXPECT_GT(bare.tcpPort(), 0);
    EXPECT_EQ(bare.udpPort(), -1);
    EXPECT_TRUE(bare.ptyPath().isEmpty());
}

TEST(SimulatorProcessTest, BadArgumentsThrowWithTheSimulatorsMessage) {
    const std::vector<QStringList> bad{
        {"--model", "R999"},           {"--geometry-factor", "0"},     {"--noise", "-1"},
        {"--serial", "1000000000000"}, {"--listen", "not-an-address"}, {"--bogus"}};
    for (const QStringList& args : bad) {
        try {
            SimulatorProcess sim(args);
            ADD_FAILURE() << "started with " << args.join(' ').toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(args[0].mid(2).toStdString()), std::string::npos)
                << e.what();
        }
    }
}

TEST(SimulatorProcessTest, ClearLogForgetsEarlierCommands) {
    SimulatorProcess sim;
    RawTcpClient tcp(sim.tcpPort());
    tcp.exchange("product id");
    ASSERT_EQ(sim.commands(), QStringList({"product id"}));
    sim.clearLog();
    EXPECT_TRUE(sim.commands().isEmpty());
    tcp.send("smu1 set voltage 0.1"); // no reply: only the log tells it arrived
    ASSERT_TRUE(sim.waitForCommands(1, 2000));
    EXPECT_EQ(sim.commands(), QStringList({"smu1 set voltage 0.1"}));
    // The simulator logs in arrival order, before replying: once the reply to
    // a later command is back, anything logged twice or left over would show.
    EXPECT_EQ(tcp.exchange("product id"), "R740\n");
    EXPECT_EQ(sim.commands(), QStringList({"smu1 set voltage 0.1", "product id"}));
}

// The log escapes what would break its lines; the fixture must undo it.
TEST(SimulatorProcessTest, CommandsComeBackExactlyAsSent) {
    SimulatorProcess sim;
    RawTcpClient tcp(sim.tcpPort());
    const QByteArray odd = "smu1 \\x41\ttab\x01 \xc2\xb5"
                           "A";
    tcp.send(odd);
    ASSERT_TRUE(sim.waitForCommands(1, 2000));
    EXPECT_EQ(sim.commands(), QStringList({QString::fromUtf8(odd)}));
}

TEST(SimulatorProcessTest, LinkFollowsThePtyAndGoesWithTheSimulator) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    TempDir dir;
    const QString link = dir.filePath("instrument");
    long long pid = -1;
    {
        SimulatorProcess sim({"--link", link});
        pid = sim.pid();
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.ptyPath());
    }
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(fpp::test::ChildProcess::exists(pid)); // reaped: no such process any more
}

TEST(SimulatorProcessTest, LinkOverAnExistingPathIsRefusedAndThePathKept) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    TempDir dir;
    const QString file = dir.writeFile("notes.txt", "mine");
    const QString symlink = dir.filePath("mylink");
    ASSERT_TRUE(QFile::link(file, symlink));
    for (const QString& path : {file, symlink}) {
        QProcess sim;
        sim.start(SimulatorProcess::programPath(),
                  {"--tcp-port", "0", "--udp-port", "0", "--link", path});
        ASSERT_TRUE(sim.waitForFinished(10000));
        EXPECT_NE(sim.exitCode(), 0);
        EXPECT_TRUE(sim.readAllStandardError().contains("already exists")) << path.toStdString();
    }
    EXPECT_EQ(QFileInfo(symlink).symLinkTarget(), file);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
}

// Without pseudo-terminals (Windows) there is nothing to link to: a usage
// error, as for any other bad option.
TEST(SimulatorProcessTest, LinkIsAUsageErrorWithoutPseudoTerminals) {
    if (SimulatorProcess::hasOwnPty()) {
        GTEST_SKIP() << "this system has pseudo-terminals";
    }
    TempDir dir;
    QProcess sim;
    sim.start(SimulatorProcess::programPath(),
              {"--tcp-port", "0", "--udp-port", "0", "--link", dir.filePath("instrument")});
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains(
        "--link: pseudo-terminals are not available on Windows"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("instrument")));
}

// The simulator ends cleanly when asked (SIGTERM, or the stop event on
// Windows): the fixture's end fails the test otherwise, so a second
// simulator started on the same ports right after shows they were freed.
TEST(SimulatorProcessTest, EndsWhenAskedAndFreesItsPorts) {
    int tcpPort = -1;
    long long pid = -1;
    {
        SimulatorProcess sim;
        tcpPort = sim.tcpPort();
        pid = sim.pid();
        EXPECT_TRUE(fpp::test::ChildProcess::exists(pid));
    }
    EXPECT_FALSE(fpp::test::ChildProcess::exists(pid));
    SimulatorProcess again({"--tcp-port", QString::number(tcpPort)});
    RawTcpClient tcp(again.tcpPort());
    EXPECT_EQ(tcp.exchange("product id"), "R740\n");
}

TEST(SimulatorProcessTest, TwoSimulatorsRunSideBySide) {
    SimulatorProcess a({"--model", "R740"});
    SimulatorProcess b({"--model", "R-860"});
    EXPECT_NE(a.tcpPort(), b.tcpPort());
    RawTcpClient ta(a.tcpPort());
    RawTcpClient tb(b.tcpPort());
    EXPECT_EQ(ta.exchange("product id"), "R740\n");
    EXPECT_EQ(tb.exchange("product id"), "R-860\n");
}

TEST(WaitForTest, ReturnsAsSoonAsThePredicateHolds) {
    int calls = 0;
    EXPECT_TRUE(waitFor([&] { return ++calls == 3; }, 5000));
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(waitFor([] { return false; }, 20));
}

} // namespace
