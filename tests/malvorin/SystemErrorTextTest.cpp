// SPDX-License-Identifier: MIT
#include "malvorin/SystemErrorText.h"

#include <gtest/gtest.h>
#include <string>

#ifdef _WIN32
// winsock2.h before windows.h, which would bring the older winsock.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on
#else
#include <cerrno>
#endif

using malvorin::SystemErrorText;

namespace {

// The system's words for an error; Windows' own and, where the tests run
// under Wine, Wine's shorter ones.
struct Case {
    int code;
    const char* text;
    const char* otherText;
};

// The errors the links report most: a port or file that is not there, an
// instrument that refuses the connection.
const Case cases[] = {
#ifdef _WIN32
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.", "File not found."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.", "Path not found."},
    {WSAECONNREFUSED, "No connection could be made because the target machine actively refused it.",
     "Connection refused."},
#else
    {ENOENT, "No such file or directory", "No such file or directory"},
    {ECONNREFUSED, "Connection refused", "Connection refused"},
#endif
};

::testing::AssertionResult isTextOf(const std::string& text, const Case& c) {
    if (text == c.text || text == c.otherText)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error " << c.code << " gave \"" << text << "\"";
}

TEST(SystemErrorText, GivesTheSystemsWordsWithoutTheLineBreak) {
    for (const Case& c : cases)
        EXPECT_TRUE(isTextOf(SystemErrorText::of(c.code), c));
}

TEST(SystemErrorText, LastIsTheTextOfThisThreadsLastError) {
    const Case& missingFile = cases[0];
#ifdef _WIN32
    SetLastError(static_cast<DWORD>(missingFile.code));
#else
    errno = missingFile.code;
#endif
    EXPECT_TRUE(isTextOf(SystemErrorText::last(), missingFile));
}

} // namespace
