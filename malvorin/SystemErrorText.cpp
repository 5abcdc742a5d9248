// SPDX-License-Identifier: MIT
#include "SystemErrorText.h"

#include <algorithm>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the macros
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace malvorin {
namespace {

#ifdef _WIN32
// Converts in two passes: the first, with no buffer, only measures, and the second fills a string
// of that size. `length` is explicit, so no terminator is counted. A failed measurement gives an
// empty string.
std::string utf8(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}
#endif

} // namespace

std::string SystemErrorText::of(int code) {
#ifdef _WIN32
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in `text`, hence the cast of a
    // pointer to a pointer. Inserts such as %1 are left alone because no arguments are supplied
    // for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string out = length > 0 && text ? utf8(text, static_cast<int>(length))
                                         : "system error " + std::to_string(code);
    // Released only after `out` holds its own copy; a null pointer is allowed here.
    LocalFree(text);
    // "The system cannot find the path specified.\r\n"
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
#else
    return std::strerror(code);
#endif
}

std::string SystemErrorText::last() {
#ifdef _WIN32
    return of(static_cast<int>(GetLastError()));
#else
    return of(errno);
#endif
}

} // namespace malvorin
