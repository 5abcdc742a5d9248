// SPDX-License-Identifier: MIT
// The exchanges of the instrument contract, checked over both links and
// with both models, on raw sockets and a raw serial descriptor.
#include "malvorin/NumberText.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/tools/RawSerialPort.h"
#include "tests/tools/RawTcpClient.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>

namespace {

using fpp::test::RawSerialPort;
using fpp::test::RawTcpClient;
using fpp::test::SimulatorProcess;

struct Exchange {
    const char* command;
    QByteArray r740; // empty: no reply at all
    QByteArray r860;
    // Readings: the reply is "[a,b]" or "[a]" with these values (both models).
    std::vector<double> reading = {};
};

// Inner voltage of the default sample (100 ohm per square, F = 1) at current i.
double inner(double i) {
    return i * 100.0 * std::numbers::ln2 / std::numbers::pi;
}

void expectReading(const QByteArray& reply, const std::vector<double>& values) {
    ASSERT_TRUE(reply.startsWith('[') && reply.endsWith("]\n")) << reply.constData();
    const QList<QByteArray> pieces = reply.mid(1, reply.size() - 3).split(',');
    ASSERT_EQ(pieces.size(), static_cast<int>(values.size())) << reply.constData();
    for (std::size_t k = 0; k < values.size(); ++k) {
        const auto value = malvorin::parseReal(pieces[static_cast<int>(k)].toStdString());
        ASSERT_TRUE(value.has_value()) << reply.constData();
        EXPECT_DOUBLE_EQ(*value, values[k]) << reply.constData();
    }
}

const QByteArray kTrueNul("true\0\n", 6);

// Run in order on one fresh simulator (R-860 channels start switched off).
const std::vector<Exchange> kContract{
    {"product id", "R740\n", "R-860\n"},
    {"serial", "123456789ABC\n", "123456789ABC\n"},
    {"zize hello", "Hello World\n", "Hello World\n"},
    {"io digital write 54 1", "", ""},
    {"smu1 set range 3", "", ""},
    {"smu1 get range", "3\n", "3\n"},
    {"smu1 set osr 7", "", ""},
    {"smu1 get osr", "7\n", "7\n"},
    {"vsense2 set osr 2", "", ""},
    {"vsense2 get osr", "2\n", "2\n"},
    {"smu1 set enabled 1", "", ""},
    {"vsense2 set enabled 1", "", ""},
    {"smu1 set limiti 0.0021", "", ""},
    {"smu1 set voltage 0.06", "", ""},
    {"smu1 get error", "", "false\n"},
    {"smu1 measure", "", "", {0.06, 0.001}},
    {"vsense2 measure", "", "", {inner(0.001)}},
    // 1 V would drive 16.7 mA through 60 ohm: held at the limit, the voltage sags.
    {"smu1 oneshot 1", "", "", {0.0021 * 60, 0.0021}},
    {"smu1 get error", "", kTrueNul},
    {"smu1 oneshot 0", "[0.0,0.0]\n", "[0.0,0.0]\n"},
    {"eeprom set 16383 1", "", ""},
    {"serial", "123456789A01\n", "123456789A01\n"},
    {"smu1 frobnicate", "", ""},
    {"io digital write 54 0", "", ""},
};

struct LinkCase {
    const char* link;
    const char* model;
};

class SimulatorContractTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SimulatorContractTest, AnswersEveryExchangeAndLogsIt) {
    const LinkCase c = GetParam();
    if (QByteArray(c.link) == "serial") {
        FPP_SKIP_WITHOUT_OWN_PTY();
    }
    const bool r860 = QByteArray(c.model) == "R-860";
    SimulatorProcess sim({"--model", c.model, "--serial", "123456789abc"});

    std::function<void(const QByteArray&)> send;
    std::function<QByteArray(const QByteArray&)> exchange;
    std::unique_ptr<RawTcpClient> tcp;
    std::unique_ptr<RawSerialPort> serial;
    if (QByteArray(c.link) == "tcp") {
        tcp = std::make_unique<RawTcpClient>(sim.tcpPort());
        send = [&](const QByteArray& cmd) { tcp->send(cmd); };
        exchange = [&](const QByteArray& cmd) { return tcp->exchange(cmd, 2000); };
    } else {
        serial = std::make_unique<RawSerialPort>(sim.ptyPath());
        send = [&](const QByteArray& cmd) { serial->write(cmd); };
        exchange = [&](const QByteArray& cmd) { return serial->exchange(cmd, 2000); };
    }
    // A command without a reply is not listened to: replies leave in the
    // order of their commands, so anything it sent would come before the next
    // reply and spoil that one. The log shows when it has been taken.
    QStringList sent;
    for (const Exchange& e : kContract) {
        const QByteArray& expected = r860 ? e.r860 : e.r740;
        if (!e.reading.empty()) {
            expectReading(exchange(e.command), e.reading);
        } else if (expected.isEmpty()) {
            send(e.command);
            ASSERT_TRUE(sim.waitForCommands(static_cast<int>(sent.size()) + 1, 2000)) << e.command;
        } else {
            EXPECT_EQ(exchange(e.command), expected) << e.command;
        }
        sent << e.command;
    }
    EXPECT_EQ(exchange("product id"), r860 ? "R-860\n" : "R740\n"); // after the last silent one
    sent << "product id";
    EXPECT_EQ(sim.commands(), sent);
    EXPECT_EQ(sim.commandsOn(c.link), sent);
    EXPECT_TRUE(sim.commandsOn(QByteArray(c.link) == "tcp" ? "serial" : "tcp").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(LinksAndModels, SimulatorContractTest,
                         ::testing::Values(LinkCase{"tcp", "R740"}, LinkCase{"tcp", "R-860"},
                                           LinkCase{"serial", "R740"}, LinkCase{"serial", "R-860"}),
                         [](const ::testing::TestParamInfo<LinkCase>& p) {
                             QString name = QString("%1_%2").arg(p.param.link, p.param.model);
                             return name.remove('-').toStdString();
                         });

TEST(SimulatorSerialTest, SplitsCommandsJoinedInOneWrite) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim;
    RawSerialPort port(sim.ptyPath());
    port.write("smu1 set voltage 0.6smu1 measureproduct idserial");
    EXPECT_EQ(port.readLine(), "[0.6,0.01]\n");
    EXPECT_EQ(port.readLine(), "R740\n");
    EXPECT_FALSE(port.readLine().isEmpty());
    EXPECT_EQ(sim.commandsOn("serial"),
              QStringList({"smu1 set voltage 0.6", "smu1 measure", "product id", "serial"}));
}

// A pause ends a command, so two commands written apart are two commands
// even when the first ends in an argument.
TEST(SimulatorSerialTest, PauseEndsCommand) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim;
    RawSerialPort port(sim.ptyPath());
    port.write("smu1 oneshot 0.3");
    EXPECT_EQ(port.readLine(), "[0.3,0.005]\n");
    port.write("vsense1 measure");
    expectReading(port.readLine(), {inner(0.005)});
    EXPECT_EQ(sim.commandsOn("serial"), QStringList({"smu1 oneshot 0.3", "vsense1 measure"}));
}

// A device search opens, probes and closes the port; a measurement opens it
// again later, discarding what was left unread.
TEST(SimulatorSerialTest, SurvivesTheHostClosingAndReopeningThePort) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim({"--model", "R-860"});
    for (int session = 0; session < 3; ++session) {
        RawSerialPort port(sim.ptyPath());
        EXPECT_EQ(port.exchange("zize hello"), "Hello World\n") << session;
        port.write("product id"); // its reply is left unread on purpose
        ASSERT_TRUE(port.waitUntilReadable(2000)) << session;
    }
    RawSerialPort port(sim.ptyPath());
    EXPECT_EQ(port.exchange("smu1 get range"), "1\n");
    EXPECT_TRUE(sim.isRunning());
}

// The serial line and the TCP side answer alike: this test's own simulator
// where there are pseudo-terminals, on Windows the one outside the test
// behind FPP_TEST_SERIAL_PORT. Only commands that change nothing: the
// outside simulator serves other tests as well.
TEST(SimulatorSerialTest, SerialLineAndTcpSideAnswerAlike) {
    SimulatorProcess sim;
    FPP_SKIP_WITHOUT_SERIAL(sim);
    const QString control = sim.serialControlAddress();
    ASSERT_EQ(control.section(':', 0, 0), "127.0.0.1") << control.toStdString();
    RawTcpClient tcp(control.section(':', 1).toInt());
    const QByteArray product = tcp.exchange("product id");
    const QByteArray serial = tcp.exchange("serial");
    EXPECT_TRUE(product == "R740\n" || product == "R-860\n") << product.constData();

    RawSerialPort port(sim.serialPort());
    port.write("product idserialzize hello"); // joined, as quick writes arrive
    EXPECT_EQ(port.readLine(), product);
    EXPECT_EQ(port.readLine(), serial);
    EXPECT_EQ(port.readLine(), "Hello World\n");
}

TEST(SimulatorTcpTest, ServesSeveralConnectionsSharingOneInstrument) {
    SimulatorProcess sim;
    RawTcpClient a(sim.tcpPort());
    RawTcpClient b(sim.tcpPort());
    a.send("smu2 set range 4");
    ASSERT_TRUE(sim.waitForCommands(1, 2000));
    EXPECT_EQ(b.exchange("smu2 get range"), "4\n");
    EXPECT_EQ(a.exchange("product id"), "R740\n"); // and nothing came before it on a
    EXPECT_EQ(sim.commands(), QStringList({"smu2 set range 4", "smu2 get range", "product id"}));
}

} // namespace
