// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace malvorin::sim {

// Windows has no SIGTERM for a program without a console window: a parent
// (the tests' launcher, a script) asks malvorin-sim with process id pid to
// end cleanly by setting the manual-reset event of this name.
inline std::wstring stopEventName(unsigned long pid) {
    return L"Local\\malvorin-sim-stop-" + std::to_wstring(pid);
}

} // namespace malvorin::sim
