// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace malvorin {

// Names of the serial ports that can be opened now, in the order tried.
// Windows: COM1..COM256. Linux: the real serial devices the system lists
// (ttyS, ttyUSB, ttyACM and the like), never virtual consoles, plus the
// ports named in MALVORIN_EXTRA_PORTS (separated by ':' or ',').
// Other platforms: EnvironmentError("Unsupported platform").
std::vector<std::string> serial_ports();

} // namespace malvorin
