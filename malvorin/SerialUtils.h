// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace malvorin {

// Names of the serial ports to try, in the order tried, plus the ports named
// in MALVORIN_EXTRA_PORTS.
// Linux: the real serial devices the system lists (ttyS, ttyUSB, ttyACM and
// the like), never virtual consoles, each opened and closed again to see
// that it can be opened now; MALVORIN_EXTRA_PORTS separated by ':' or ','.
// Windows: the COM ports the system lists ("COM3"), none of them opened (an
// opened port raises DTR, which resets many boards), including one another
// program holds; MALVORIN_EXTRA_PORTS separated by ';' or ','.
// Other platforms: EnvironmentError("Unsupported platform").
std::vector<std::string> serial_ports();

} // namespace malvorin
