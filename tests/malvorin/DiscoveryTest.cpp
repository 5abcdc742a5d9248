// SPDX-License-Identifier: MIT
#include "ListeningPort.h"
#include "UdpResponder.h"
#include "malvorin/Device.h"
#include "malvorin/Errors.h"
#include "malvorin/SocketConnection.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using malvorin::Device;
using malvorin::DiscoveryOptions;
using malvorin::test::ListeningPort;
using malvorin::test::UdpResponder;
using Clock = std::chrono::steady_clock;

// Runs discovery against UDP responders and listening TCP ports on the local machine. Discovery
// sends the request "malv" to the discovery port, collects answers for a short window and opens a
// command connection on tcp_port to the address of each sender. The tests check how many devices
// come back, where they are connected, how long the collection takes and which failures throw. The
// link text is read through a const_cast because the devices arrive here as const references.
std::string linkOf(const Device& d) {
    return const_cast<Device&>(d).connection().toString();
}

TEST(Discovery, EveryAnswerBecomesADeviceInArrivalOrder) {
    ListeningPort command;
    UdpResponder responder({.answers = 2, .gapMs = 50});
    const auto start = Clock::now();
    const auto devices = Device::discover({.broadcast_address = "127.0.0.1",
                                           .discovery_port = responder.port(),
                                           .tcp_port = command.port()});
    const auto elapsed = Clock::now() - start;
    ASSERT_EQ(devices.size(), 2u); // an instrument that answers twice counts twice
    for (const auto& d : devices)
        EXPECT_EQ(linkOf(*d), "<Socket 127.0.0.1:" + std::to_string(command.port()) + " />");
    // One request is enough for both answers; discovery does not ask again after the first.
    EXPECT_EQ(responder.requests(), std::vector<std::string>{"malv"});
    // The second answer extends the collection by another 0.1 s.
    EXPECT_GE(elapsed, std::chrono::milliseconds(150));
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

TEST(Discovery, ReplyContentDoesNotMatter) {
    ListeningPort command;
    // An empty datagram and one of 100 bytes both count, since the sender's address is what makes
    // the device. A received length of zero must not be taken for "no answer".
    for (const std::string& reply : {std::string(), std::string(100, 'x')}) {
        UdpResponder responder({.reply = reply});
        const auto devices = Device::discover({.broadcast_address = "127.0.0.1",
                                               .discovery_port = responder.port(),
                                               .tcp_port = command.port()});
        EXPECT_EQ(devices.size(), 1u) << "reply of " << reply.size() << " bytes";
    }
}

TEST(Discovery, NobodyAnsweringGivesNothingAfterTheTimeout) {
    int silentPort = 0;
    {
        // Borrows a free port and gives it up again, which leaves a number where no responder is
        // expected to listen.
        UdpResponder gone({});
        silentPort = gone.port();
    }
    const auto start = Clock::now();
    const auto devices =
        Device::discover({.broadcast_address = "127.0.0.1", .discovery_port = silentPort});
    const auto elapsed = Clock::now() - start;
    EXPECT_TRUE(devices.empty());
    EXPECT_GE(elapsed, std::chrono::milliseconds(100));
    EXPECT_LT(elapsed, std::chrono::seconds(1));
}

// The answer comes after 250 ms, past the window of 0.1 s, and no earlier answer has extended that
// window.
TEST(Discovery, AnswerAfterTheWindowIsNotCollected) {
    ListeningPort command;
    UdpResponder responder({.delayMs = 250});
    const auto devices = Device::discover({.broadcast_address = "127.0.0.1",
                                           .discovery_port = responder.port(),
                                           .tcp_port = command.port()});
    EXPECT_TRUE(devices.empty());
}

TEST(Discovery, ResponderRefusingTheCommandConnectionIsAnError) {
    int closedPort = 0;
    {
        ListeningPort gone;
        closedPort = gone.port();
    }
    // The responder does answer, so the failure comes from the command connection to the port just
    // closed. One refused connection makes the whole discovery throw instead of shortening the
    // list.
    UdpResponder responder({});
    EXPECT_THROW(Device::discover({.broadcast_address = "127.0.0.1",
                                   .discovery_port = responder.port(),
                                   .tcp_port = closedPort}),
                 malvorin::ConnectionError);
    // A name that cannot be resolved throws too; the top-level name "invalid" is reserved and has
    // no hosts.
    EXPECT_THROW(Device::discover({.broadcast_address = "no-such-host.invalid"}),
                 malvorin::ConnectionError);
}

// Runs only inside the private namespace of netns-run, where the limited
// broadcast address stays on loopback.
TEST(BroadcastDiscovery, TwoInstrumentsAnswerTheLimitedBroadcast) {
    if (!std::getenv("NETNS_RUN_INSIDE"))
        GTEST_SKIP() << "needs netns-run";
    ListeningPort command("0.0.0.0");
    UdpResponder first({.bindAddress = "0.0.0.0", .port = 0});
    // Sharing the first responder's port lets one broadcast reach both. The delay of 50 ms puts
    // this answer second but keeps it within the window.
    UdpResponder second({.bindAddress = "0.0.0.0", .port = first.port(), .delayMs = 50});
    // No broadcast address is given, so the default one is used.
    const auto devices =
        Device::discover({.discovery_port = first.port(), .tcp_port = command.port()});
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(linkOf(*devices[0]), "<Socket 127.0.0.1:" + std::to_string(command.port()) + " />");
    EXPECT_EQ(first.requests(), std::vector<std::string>{"malv"});
    EXPECT_EQ(second.requests(), std::vector<std::string>{"malv"});
}

} // namespace
