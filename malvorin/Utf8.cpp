// SPDX-License-Identifier: MIT
#include "Utf8.h"

#include "Errors.h"

#include <cstdint>

namespace malvorin {
namespace {

// Length of the well-formed sequence starting at pos, or 0 when it is not.
std::size_t sequenceLength(std::string_view s, std::size_t pos) {
    // char may be signed, and 0xC3 would then compare as a negative number.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The second byte alone rules out the forbidden forms: E0 80 80 fails because 0x80 is below
    // 0xA0.
    std::uint8_t low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        // A continuation byte with no lead, C0 or C1 (always overlong), or F5 and above.
        return 0;
    }
    // Must precede the reads below: E2 82 at the end of the text announces three bytes but has
    // two.
    if (pos + length > s.size())
        return 0;
    if (byte(pos + 1) < low || byte(pos + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

std::string decodeUtf8(std::string bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        // The offset reported is where the sequence starts, not the byte that spoils it: 41 C3 28
        // fails at offset 1.
        const std::size_t length = sequenceLength(bytes, pos);
        if (length == 0)
            throw DecodeError("The reply is not valid UTF-8 (bad byte at offset " +
                              std::to_string(pos) + ")");
        pos += length;
    }
    return bytes;
}

} // namespace malvorin
