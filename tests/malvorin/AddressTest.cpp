// SPDX-License-Identifier: MIT
#include "malvorin/Address.h"

#include "ListeningPort.h"
#include "malvorin/Device.h"
#include "malvorin/Errors.h"

#include <gtest/gtest.h>

namespace {

using malvorin::Address;

// Pins down which texts count as network addresses, which as serial ports and which are refused,
// and that Device::Network obeys the same rules. Address::problem reports what is wrong as text
// without throwing, and Address::parse throws AddressError for those same malformed texts. The
// last test connects to a socket that is really listening, so it also shows that the parsed port
// reaches the connection.
TEST(Address, NetworkAddressesGiveHostAndPort) {
    struct Case {
        const char* text;
        const char* host;
        std::optional<int> port;
    };
    // Leading zeros in a port are accepted, so "08888" gives 8888, and localhost is recognised in
    // any mix of cases. Neither is normalised in the result: text() returns the input as given and
    // host() keeps its capitals.
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", std::nullopt},
        {"127.0.0.1:9000", "127.0.0.1", 9000},
        {"0.0.0.0:1", "0.0.0.0", 1},
        {"255.255.255.255:65535", "255.255.255.255", 65535},
        {"192.168.10.2:08888", "192.168.10.2", 8888},
        {"localhost", "localhost", std::nullopt},
        {"LocalHost:8890", "LocalHost", 8890},
    };
    for (const auto& c : cases) {
        const Address a = Address::parse(c.text);
        EXPECT_TRUE(a.isNetwork()) << c.text;
        EXPECT_EQ(a.host(), c.host) << c.text;
        EXPECT_EQ(a.port(), c.port) << c.text;
        EXPECT_EQ(a.portOr(8888), c.port.value_or(8888)) << c.text;
        EXPECT_EQ(a.text(), c.text);
    }
}

TEST(Address, AnythingElseIsASerialPort) {
    // A colon alone does not make a network address, and neither does starting with "localhost".
    // For a serial port host() is the whole text, so ":2" stays part of the name and is not read
    // as a port.
    for (const char* text :
         {"/dev/ttyUSB0", "/dev/pts/3", "COM3", "/dev/cu.usbserial-1:2", "localhostx", "ttyACM0"}) {
        const Address a = Address::parse(text);
        EXPECT_EQ(a.kind(), Address::Kind::Serial) << text;
        EXPECT_EQ(a.host(), text);
        EXPECT_FALSE(a.port());
    }
}

TEST(Address, MalformedNetworkAddressesAreRefusedNamingTheProblem) {
    // The port is everything after the first colon, hence '8888:1'. Its range is judged by value,
    // so 0000065536 fails as 65536, one above the limit. Leading zeros are refused in the four
    // address numbers, unlike in the port. Some rows give only a fragment, as the message is
    // searched and not compared whole.
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1:99999",
         "The port 99999 of the address '127.0.0.1:99999' is outside 1 to 65535"},
        {"127.0.0.1:0", "The port 0 of the address '127.0.0.1:0' is outside 1 to 65535"},
        {"127.0.0.1:0000065536", "is outside 1 to 65535"},
        {"127.0.0.1:abc", "The port 'abc' of the address '127.0.0.1:abc' is not a number"},
        {"127.0.0.1:-5", "The port '-5' of the address '127.0.0.1:-5' is not a number"},
        {"127.0.0.1:8888:1", "The port '8888:1' of the address"},
        {"localhost:", "The address 'localhost:' has no port number after the colon"},
        {"localhost:http", "The port 'http' of the address 'localhost:http' is not a number"},
        {"1.2.3", "'1.2.3' is not an IPv4 address (four numbers from 0 to 255 separated by dots)"},
        {"1.2.3.4.5", "'1.2.3.4.5' is not an IPv4 address"},
        {"256.0.0.1", "'256.0.0.1' is not an IPv4 address"},
        {"1..2.3", "'1..2.3' is not an IPv4 address"},
        {"010.0.0.1:8888", "'010.0.0.1' is not an IPv4 address"},
        {"127.0.0.1x", "'127.0.0.1x' is not an IPv4 address"},
        {"", "The address is empty"},
    };
    for (const auto& [text, message] : cases) {
        const auto problem = Address::problem(text);
        // Stops the test here when there is no message, since the next line dereferences it.
        ASSERT_TRUE(problem) << text;
        EXPECT_NE(problem->find(message), std::string::npos) << text << ": " << *problem;
        EXPECT_THROW(Address::parse(text), malvorin::AddressError) << text;
    }
    EXPECT_FALSE(Address::problem("127.0.0.1:8888"));
    EXPECT_FALSE(Address::problem("/dev/ttyUSB0"));
}

TEST(Address, NetworkDeviceTakesThePortOfTheAddressAndRefusesSerialNames) {
    // Must stay alive for the whole test: both connections below need its port to be open.
    malvorin::test::ListeningPort listening;
    const auto dev = malvorin::Device::Network("localhost:" + std::to_string(listening.port()));
    EXPECT_EQ(dev->connection_count(), 1u);
    // The fallback port is used only when the address names none.
    EXPECT_EQ(malvorin::Device::Network("127.0.0.1", listening.port())->connection_count(), 1u);
    EXPECT_THROW(malvorin::Device::Network("/dev/ttyUSB0"), malvorin::AddressError);
    EXPECT_THROW(malvorin::Device::Network("127.0.0.1:99999"), malvorin::AddressError);
}

} // namespace
