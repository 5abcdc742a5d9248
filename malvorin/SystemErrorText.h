// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace malvorin {

// The operating system's own words for an error number, as UTF-8 without the
// line break Windows ends them with: strerror() on Linux, FormatMessageW() on
// Windows, where the number alone ("error 3") would tell the user nothing.
class SystemErrorText {
public:
    // The text for `code`: an errno value on Linux, a GetLastError() or
    // WSAGetLastError() value on Windows.
    static std::string of(int code);
    // The text for the last error of this thread (errno, GetLastError()).
    static std::string last();
};

} // namespace malvorin
