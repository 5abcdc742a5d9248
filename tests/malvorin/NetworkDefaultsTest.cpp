// SPDX-License-Identifier: MIT
#include "malvorin/NetworkDefaults.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

using namespace malvorin;

// Each case starts and ends without the overriding environment.
class NetworkDefaultsTest : public testing::Test {
protected:
    // Clearing first keeps values from the caller's shell out of the test.
    void SetUp() override { clear(); }
    // Runs after a failed assertion too, so an override cannot leak into the next test.
    void TearDown() override { clear(); }
    static void clear() {
        for (const char* name : {"FPP_BROADCAST_ADDRESS", "FPP_DISCOVERY_PORT", "FPP_TCP_PORT"})
            qunsetenv(name);
    }
};

// The instrument's documented ports and the limited broadcast address.
TEST_F(NetworkDefaultsTest, WithoutEnvironmentTheInstrumentsOwnValues) {
    EXPECT_EQ(NetworkDefaults::broadcastAddress(), "255.255.255.255");
    EXPECT_EQ(NetworkDefaults::discoveryPort(), 8889);
    EXPECT_EQ(NetworkDefaults::tcpPort(), 8888);
}

TEST_F(NetworkDefaultsTest, EnvironmentOverridesEach) {
    // The blanks around the address must be trimmed, as the expected value has none.
    qputenv("FPP_BROADCAST_ADDRESS", QByteArray(" 127.255.255.255 "));
    qputenv("FPP_DISCOVERY_PORT", QByteArray("18889"));
    qputenv("FPP_TCP_PORT", QByteArray("18888"));
    // The values are read at the time of the call: overrides set inside the running process take
    // effect without a restart.
    EXPECT_EQ(NetworkDefaults::broadcastAddress(), "127.255.255.255");
    EXPECT_EQ(NetworkDefaults::discoveryPort(), 18889);
    EXPECT_EQ(NetworkDefaults::tcpPort(), 18888);
}

TEST_F(NetworkDefaultsTest, UnusableValuesLeaveTheDefault) {
    // 0 and 65536 lie just outside the usable range 1 to 65535; the rest are negative, not a
    // number, empty or blank.
    for (const char* bad : {"0", "65536", "-1", "port", "", "  "}) {
        qputenv("FPP_TCP_PORT", QByteArray(bad));
        qputenv("FPP_DISCOVERY_PORT", QByteArray(bad));
        // Both variables hold the same bad text, yet each port falls back to its own default.
        EXPECT_EQ(NetworkDefaults::tcpPort(), 8888) << bad;
        EXPECT_EQ(NetworkDefaults::discoveryPort(), 8889) << bad;
    }
    // A blank address counts as unset rather than as an empty address.
    qputenv("FPP_BROADCAST_ADDRESS", QByteArray("   "));
    EXPECT_EQ(NetworkDefaults::broadcastAddress(), "255.255.255.255");
    // The highest valid port is still accepted, which pins the upper limit between 65535 and
    // 65536.
    qputenv("FPP_TCP_PORT", QByteArray("65535"));
    EXPECT_EQ(NetworkDefaults::tcpPort(), 65535);
}

} // namespace
