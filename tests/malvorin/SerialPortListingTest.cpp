// SPDX-License-Identifier: MIT
// The serial ports a device search tries: the system's own plus those named
// in MALVORIN_EXTRA_PORTS, in order. Linux opens each to see that it can be
// opened now; Windows opens none (an open raises DTR, which resets many
// boards), so a port another program holds is still listed there.
#include "malvorin/SerialUtils.h"

#include <QByteArray>
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include "PtyPair.h"
#include "malvorin/SerialConnection.h"
#endif

namespace {

// MALVORIN_EXTRA_PORTS for one test.
class ExtraPorts {
public:
    explicit ExtraPorts(const std::string& value) {
        qputenv("MALVORIN_EXTRA_PORTS", QByteArray::fromStdString(value));
    }
    ~ExtraPorts() { qunsetenv("MALVORIN_EXTRA_PORTS"); }
    ExtraPorts(const ExtraPorts&) = delete;
    ExtraPorts& operator=(const ExtraPorts&) = delete;
};

// Where `name` stands in `ports`; ports.size() when it is missing.
long position(const std::vector<std::string>& ports, const std::string& name) {
    return long(std::find(ports.begin(), ports.end(), name) - ports.begin());
}

#if defined(_WIN32)
TEST(SerialPortListing, ListsExtraPortsInOrderWithoutOpeningThem) {
    // No such ports exist: only a listing that opens nothing names them.
    const ExtraPorts extra("COM241;COM243,COM242;COM241");
    const auto ports = malvorin::serial_ports();
    const long size = long(ports.size());
    EXPECT_LT(position(ports, "COM241"), position(ports, "COM243"));
    EXPECT_LT(position(ports, "COM243"), position(ports, "COM242"));
    EXPECT_LT(position(ports, "COM242"), size);
    EXPECT_EQ(std::count(ports.begin(), ports.end(), "COM241"), 1);
}

TEST(SerialPortListing, APortHeldByAnotherHandleIsStillListed) {
    const auto before = malvorin::serial_ports();
    if (before.empty())
        GTEST_SKIP() << "this machine has no serial port";
    const std::string port = before.front();
    const std::string path = "\\\\.\\" + port;
    // Held as the transport holds a port: no sharing.
    const HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    const auto ports = malvorin::serial_ports();
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    EXPECT_LT(position(ports, port), long(ports.size())) << port;
}
#else
TEST(SerialPortListing, ListsExtraPortsThatOpenInOrder) {
    malvorin::test::PtyPair first, second;
    const ExtraPorts extra(second.slavePath() + ":/dev/no-such-port," + first.slavePath());
    auto ports = malvorin::serial_ports();
    const long size = long(ports.size());
    EXPECT_LT(position(ports, second.slavePath()), position(ports, first.slavePath()));
    EXPECT_LT(position(ports, first.slavePath()), size);
    EXPECT_EQ(position(ports, "/dev/no-such-port"), size);
    for (const auto& name : ports)
        EXPECT_EQ(name.rfind("/dev/tty", 0) == 0 && name.size() > 8 && std::isdigit(name[8]), false)
            << "virtual console listed: " << name;

    // A port in use by someone else is not listed.
    malvorin::SerialConnection held(first.slavePath());
    ports = malvorin::serial_ports();
    EXPECT_EQ(position(ports, first.slavePath()), long(ports.size()));
    EXPECT_LT(position(ports, second.slavePath()), long(ports.size()));
}
#endif

} // namespace
