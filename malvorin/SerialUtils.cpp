// SPDX-License-Identifier: MIT
#include "SerialUtils.h"

#include "Errors.h"
#include "SerialConnection.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>

#if !defined(Q_OS_WIN)
#include <QSerialPortInfo>
#endif

namespace malvorin {
namespace {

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

void addUnique(std::vector<std::string>& names, std::string name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
}

#if !defined(Q_OS_WIN)
// Ports named by the user or a test, e.g. a pseudo-terminal of a simulator.
void addExtraPorts(std::vector<std::string>& names) {
    const char* extra = std::getenv("MALVORIN_EXTRA_PORTS");
    if (!extra)
        return;
    std::string current;
    for (const char* c = extra;; ++c) {
        if (*c == '\0' || *c == ':' || *c == ',') {
            addUnique(names, current);
            current.clear();
            if (*c == '\0')
                return;
        } else {
            current.push_back(*c);
        }
    }
}

// Only devices the system knows as serial ports: globbing /dev/tty* would
// open (and raise DTR on) virtual consoles and the user's own terminal.
std::vector<std::string> systemPorts() {
    std::vector<std::string> names;
    for (const auto& info : QSerialPortInfo::availablePorts()) {
        const std::string location = info.systemLocation().toStdString();
#if defined(Q_OS_MACOS)
        if (location.rfind("/dev/tty.usb", 0) != 0)
            continue;
#endif
        addUnique(names, location);
    }
    return names;
}
#endif

std::vector<std::string> candidates() {
#if defined(Q_OS_WIN)
    std::vector<std::string> names;
    for (int n = 1; n <= 256; ++n)
        names.push_back("COM" + std::to_string(n));
    return names;
#elif defined(Q_OS_LINUX) || defined(Q_OS_CYGWIN) || defined(Q_OS_MACOS)
    auto names = systemPorts();
    addExtraPorts(names);
    return names;
#else
    throw EnvironmentError("Unsupported platform");
#endif
}

} // namespace

std::vector<std::string> serial_ports() {
    std::vector<std::string> result;
    for (const auto& name : candidates())
        if (opens(name))
            result.push_back(name);
    return result;
}

} // namespace malvorin
