// SPDX-License-Identifier: MIT
// The library against the simulated instrument, over TCP, the
// pseudo-terminal and UDP discovery.
#include "malvorin/Device.h"
#include "malvorin/Errors.h"
#include "tests/support/SimulatorProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using fpp::test::SimulatorProcess;
using malvorin::Device;
using malvorin::Matrix;
using malvorin::Reply;
using malvorin::Vector;

// Drives the library's Device against a SimulatorProcess and checks both the parsed replies and
// the commands the simulator logged. The parameterized tests run the same body over TCP and over
// the pseudo-terminal, opening the device through the function in Link; the others use TCP alone
// or find the instrument by UDP discovery. The simulator has to be started first, because the
// address, path and ports used to reach it are asked from that object. Its arguments choose the
// behaviour under test, such as silence, a split reply or a dropped connection.
std::unique_ptr<Device> overTcp(const SimulatorProcess& sim) {
    return Device::Network(sim.tcpAddress().toStdString());
}

std::unique_ptr<Device> overSerial(const SimulatorProcess& sim) {
    return Device::USB(sim.ptyPath().toStdString());
}

// The name serves three ends: the key for commandsOn, the "serial" check in SetUp and the suffix
// of the test's name. Changing it means changing all of them.
struct Link {
    const char* name; // as the simulator logs it
    std::unique_ptr<Device> (*open)(const SimulatorProcess&);
};

class BothLinks : public testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        // Saved before the possible skip, because GoogleTest calls TearDown even when SetUp skips;
        // saved later, a skipped test would set the time-out to 0 for those after it.
        saved_ = malvorin::replyTimeout();
        if (std::string(GetParam().name) == "serial") {
            FPP_SKIP_WITHOUT_OWN_PTY();
        }
    }
    void TearDown() override { malvorin::setReplyTimeout(saved_); }

private:
    double saved_ = 0;
};

TEST_P(BothLinks, MeasurementExchangesParseAndArriveInOrder) {
    SimulatorProcess sim({"--model", "R-860"});
    auto dev = GetParam().open(sim);
    auto& d = *dev;
    EXPECT_EQ(d["product"]["id"](), Reply(std::string("R-860")));
    // The set commands ask for no reply, so the next one read belongs to measure.
    d["smu1"]["set"]["range"](1, {.response = false});
    d["smu1"]["set"]["enabled"](1, {.response = false});
    d["smu1"]["set"]["voltage"](0.5, {.response = false});
    const Reply smu = d["smu1"]["measure"]();
    ASSERT_TRUE(std::holds_alternative<Matrix>(smu)) << malvorin::kindName(malvorin::kindOf(smu));
    ASSERT_EQ(std::get<Matrix>(smu).size(), 1u);
    EXPECT_EQ(std::get<Matrix>(smu)[0].size(), 2u);
    // The row starts with the 0.5 set above, which ties the reply to the commands before it.
    EXPECT_DOUBLE_EQ(std::get<Matrix>(smu)[0][0], 0.5);
    EXPECT_GT(std::get<Matrix>(smu)[0][1], 0.0);
    const Reply vsense = d["vsense1"]["measure"]();
    ASSERT_TRUE(std::holds_alternative<Vector>(vsense));
    EXPECT_EQ(std::get<Vector>(vsense).size(), 1u);
    EXPECT_EQ(d["smu1"]["get"]["range"](), Reply(1.0));
    // Ends the device before the log is read; the reference d must not be used after this. The log
    // is compared as a whole list, so a missing, extra or reordered command fails, as does a
    // number written differently, such as 0.50.
    dev.reset();
    EXPECT_EQ(
        sim.commandsOn(GetParam().name),
        (QStringList{"product id", "smu1 set range 1", "smu1 set enabled 1", "smu1 set voltage 0.5",
                     "smu1 measure", "vsense1 measure", "smu1 get range"}));
}

TEST_P(BothLinks, SerialNumberIsReadAndProgrammed) {
    SimulatorProcess sim({"--serial", "C0A1B2C3D4E5"});
    auto dev = GetParam().open(sim);
    // The simulator's argument is the hexadecimal text of the same 48-bit number that decode gets
    // here.
    EXPECT_EQ(dev->serial(), malvorin::SerialNumber::decode(0xC0A1B2C3D4E5ull));
    const malvorin::SerialNumber wanted{4321, 12, 26, 3, 7};
    EXPECT_EQ(dev->serial({.board_number = 4321, .week = 12, .year = 26, .model = 3, .product = 7}),
              wanted);
    // A second read without arguments shows that the instrument kept the number, and that the call
    // above did not merely hand back its input.
    EXPECT_EQ(dev->serial(), wanted);
}

TEST_P(BothLinks, SilentInstrumentEndsInTimeoutNamingTheCommand) {
    SimulatorProcess sim({"--silent", "smu1 measure"});
    // In seconds. Shortened before the link is opened, and put back by TearDown.
    malvorin::setReplyTimeout(0.3);
    auto dev = GetParam().open(sim);
    try {
        (*dev)["smu1"]["measure"]();
        // FAIL records the failure and returns from the test, so the handler below does not
        // swallow it. The handler is written out because the message has to be examined, which
        // EXPECT_THROW does not offer.
        FAIL() << "expected a time-out";
    } catch (const malvorin::TimeoutError& e) {
        EXPECT_NE(std::string(e.what()).find("'smu1 measure'"), std::string::npos) << e.what();
    }
    // The link is still usable for the next exchange.
    EXPECT_EQ((*dev)["smu1"]["get"]["osr"]({.format = "number"}).index(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Simulator, BothLinks,
                         testing::Values(Link{"tcp", overTcp}, Link{"serial", overSerial}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SimulatorTcp, ReplyInTwoPiecesWithinTheQuietTimeIsOneReply) {
    // 30 ms must stay below the link's quiet time, or the first piece would be taken for the whole
    // reply.
    SimulatorProcess sim({"--split-reply-ms", "30"});
    auto dev = overTcp(sim);
    EXPECT_EQ((*dev)["product"]["id"](), Reply(std::string("R740")));
    const Reply smu = (*dev)["smu1"]["oneshot"](0.25);
    ASSERT_TRUE(std::holds_alternative<Matrix>(smu));
    EXPECT_EQ(std::get<Matrix>(smu)[0].size(), 2u);
}

TEST(SimulatorTcp, DroppedConnectionIsAnErrorNotAHang) {
    SimulatorProcess sim({"--drop-after", "1"});
    auto dev = overTcp(sim);
    EXPECT_EQ((*dev)["product"]["id"](), Reply(std::string("R740")));
    EXPECT_THROW((*dev)["smu1"]["measure"](), malvorin::ConnectionClosedError);
    // Repeated to show that the closed state lasts: the second call neither hangs nor gets a reply
    // over a new connection.
    EXPECT_THROW((*dev)["smu1"]["measure"](), malvorin::ConnectionClosedError);
}

TEST(SimulatorDiscovery, DirectRequestFindsTheInstrumentOnItsCommandPort) {
    SimulatorProcess sim;
    // Sent straight to loopback, so no real broadcast is needed. Both ports are asked from the
    // simulator rather than assumed.
    auto devices = Device::discover({.broadcast_address = "127.0.0.1",
                                     .discovery_port = sim.udpPort(),
                                     .tcp_port = sim.tcpPort()});
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->toString(),
              "<Device connection=<Socket 127.0.0.1:" + std::to_string(sim.tcpPort()) + " />/>");
    EXPECT_EQ((*devices[0])["product"]["id"](), Reply(std::string("R740")));
}

TEST(SimulatorDiscovery, InstrumentAnsweringTwiceYieldsTwoDevices) {
    SimulatorProcess sim({"--answer-twice"});
    const auto devices = Device::discover({.broadcast_address = "127.0.0.1",
                                           .discovery_port = sim.udpPort(),
                                           .tcp_port = sim.tcpPort()});
    // Answers are not merged by sender: each of the two gives a Device, though both come from one
    // instrument.
    EXPECT_EQ(devices.size(), 2u);
}

TEST(BroadcastDiscovery, SimulatorAnswersTheLimitedBroadcast) {
    // Tests for presence alone, so a variable set to an empty value counts too.
    if (!std::getenv("NETNS_RUN_INSIDE"))
        GTEST_SKIP() << "needs netns-run";
    SimulatorProcess sim({"--listen", "0.0.0.0", "--no-serial"});
    auto devices = Device::discover({.discovery_port = sim.udpPort(), .tcp_port = sim.tcpPort()});
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ((*devices[0])["product"]["id"](), Reply(std::string("R740")));
}

} // namespace
