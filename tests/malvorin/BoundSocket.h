// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace malvorin::test {

// A socket of the type bound to address:port (0: any free port, reported in
// boundPort), with SO_REUSEADDR so that several responders can share a
// broadcast port. Throws std::runtime_error.
int boundSocket(int type, const std::string& address, int port, int& boundPort);

} // namespace malvorin::test
