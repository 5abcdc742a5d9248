// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace malvorin {

// Returns the bytes as text when they are well-formed UTF-8 (no overlong
// forms, no surrogates, nothing above U+10FFFF); throws DecodeError naming
// the offset of the first bad byte otherwise. Replies are decoded whole, so a
// character split between two received pieces is accepted.
std::string decodeUtf8(std::string bytes);

} // namespace malvorin
