// SPDX-License-Identifier: MIT
#include "SerialUtils.h"

#include "Errors.h"
#include "SerialConnection.h"

#include <QSerialPortInfo>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace malvorin {
namespace {

void addUnique(std::vector<std::string>& names, std::string name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
}

// Between the names in MALVORIN_EXTRA_PORTS. A Windows path has a colon of
// its own.
#if defined(Q_OS_WIN)
constexpr std::string_view extraSeparators = ";,";
#else
constexpr std::string_view extraSeparators = ":,";
#endif

// Ports named by the user or a test, e.g. a pseudo-terminal of a simulator.
void addExtraPorts(std::vector<std::string>& names) {
    const char* extra = std::getenv("MALVORIN_EXTRA_PORTS");
    if (!extra)
        return;
    std::string current;
    for (const char* c = extra;; ++c) {
        if (*c == '\0' || extraSeparators.find(*c) != std::string_view::npos) {
            addUnique(names, current);
            current.clear();
            if (*c == '\0')
                return;
        } else {
            current.push_back(*c);
        }
    }
}

// Only devices the system knows as serial ports, as it keeps them (nothing
// opened here): globbing /dev/tty* would reach virtual consoles and the
// user's own terminal, and opening raises DTR, which resets many boards.
// Windows names a port "COM3", the name the transport opens it by; Qt reads
// the ports from SetupAPI and from HKLM\HARDWARE\DEVICEMAP\SERIALCOMM,
// which Wine fills with the ports it creates (those of /dev/ttyS*, ttyUSB*,
// ttyACM* and of HKLM\Software\Wine\Ports).
std::vector<std::string> systemPorts() {
    std::vector<std::string> names;
    for (const auto& info : QSerialPortInfo::availablePorts()) {
#if defined(Q_OS_WIN)
        addUnique(names, info.portName().toStdString());
#else
        const std::string location = info.systemLocation().toStdString();
#if defined(Q_OS_MACOS)
        if (location.rfind("/dev/tty.usb", 0) != 0)
            continue;
#endif
        addUnique(names, location);
#endif
    }
    return names;
}

std::vector<std::string> candidates() {
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_CYGWIN) || defined(Q_OS_MACOS)
    auto names = systemPorts();
    addExtraPorts(names);
    return names;
#else
    throw EnvironmentError("Unsupported platform");
#endif
}

#if !defined(Q_OS_WIN)
// The listing opens each candidate as the transport does, with a short read
// time-out, and closes it at once.
constexpr double probeTimeout = 0.01;

bool opens(const std::string& name) {
    try {
        SerialConnection probe(name, probeTimeout, probeTimeout);
        probe.close();
        return true;
    } catch (const Error&) {
        return false; // missing, busy, not accessible, or no hardware behind it
    }
}
#endif

} // namespace

std::vector<std::string> serial_ports() {
#if defined(Q_OS_WIN)
    // Opening a COM port to see whether it answers resets the board behind
    // it, and one held by another program cannot be opened at all: the
    // system's list is the answer.
    return candidates();
#else
    std::vector<std::string> result;
    for (const auto& name : candidates())
        if (opens(name))
            result.push_back(name);
    return result;
#endif
}

} // namespace malvorin
