// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/SimulatorProcess.h"

#include <QString>

namespace fpp::test {

// The two links the engine reaches an instrument over.
enum class Link { Tcp, Serial };

// The link for a case whose point is the run itself (its physics, checks and
// end sequence), not the line: the simulator's own serial line where it has
// one, as an instrument is mostly used; else (Windows) its TCP port, where
// the run is the same.
inline Link runLink() {
    return SimulatorProcess::hasOwnPty() ? Link::Serial : Link::Tcp;
}

// The connection type the engine takes for the link.
inline QString connectionType(Link link) {
    return link == Link::Tcp ? QStringLiteral("Ethernet") : QStringLiteral("USB");
}

// The simulator's address on the link: "127.0.0.1:PORT" or its pty.
inline QString linkAddress(const SimulatorProcess& sim, Link link) {
    return link == Link::Tcp ? sim.tcpAddress() : sim.ptyPath();
}

} // namespace fpp::test
