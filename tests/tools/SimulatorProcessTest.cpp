// SPDX-License-Identifier: MIT
// The launcher that every test folder uses, and the simulator's own start,
// discovery and end.
#include "tests/support/SimulatorProcess.h"

#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "tests/tools/RawTcpClient.h"

#include <QFileInfo>
#include <QProcess>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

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
                             in_addr_t destination = INADDR_LOOPBACK, int quietMs = 300) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(destination);
    ::sendto(fd, payload.constData(), static_cast<size_t>(payload.size()), 0,
             reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::vector<Answer> answers;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, quietMs) > 0) {
        char buffer[4];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n =
            ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        answers.push_back({QByteArray(buffer, static_cast<int>(std::max<ssize_t>(n, 0))), text});
    }
    ::close(fd);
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
    if (qEnvironmentVariable("NETNS_RUN_INSIDE") != "1") {
        GTEST_SKIP() << "needs netns-run";
    }
    const QStringList common{"--listen", "0.0.0.0", "--udp-port", "8889", "--no-serial"};
    SimulatorProcess first(common);
    SimulatorProcess second(common + QStringList{"--answer-twice"});
    const auto answers = discover(8889, "malv", INADDR_BROADCAST);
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
    EXPECT_TRUE(sim.ptyPath().startsWith("/dev/pts/")) << sim.ptyPath().toStdString();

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
    TempDir dir;
    const QString link = dir.filePath("instrument");
    pid_t pid = -1;
    {
        SimulatorProcess sim({"--link", link});
        pid = sim.pid();
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.ptyPath());
    }
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_NE(::kill(pid, 0), 0); // reaped: no such process any more
}

TEST(SimulatorProcessTest, LinkOverAnExistingPathIsRefusedAndThePathKept) {
    TempDir dir;
    const QString file = dir.writeFile("notes.txt", "mine");
    const QString symlink = dir.filePath("mylink");
    ASSERT_TRUE(QFile::link(file, symlink));
    for (const QString& path : {file, symlink}) {
        QProcess sim;
        sim.start(MALVORIN_SIM_PATH, {"--tcp-port", "0", "--udp-port", "0", "--link", path});
        ASSERT_TRUE(sim.waitForFinished(10000));
        EXPECT_NE(sim.exitCode(), 0);
        EXPECT_TRUE(sim.readAllStandardError().contains("already exists")) << path.toStdString();
    }
    EXPECT_EQ(QFileInfo(symlink).symLinkTarget(), file);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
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
