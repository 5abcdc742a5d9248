// SPDX-License-Identifier: MIT
#include "NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace malvorin {

// Converts numbers to text and back with the standard library's conversions, keeping no state
// between calls. The double overload has std::to_chars find the shortest digits in scientific
// form, splits off sign, digits and exponent, and lays them out again positionally or with an
// exponent. parseReal strips white space and sign itself and hands only the magnitude to
// std::from_chars.
std::string numberText(long long value) {
    return std::to_string(value);
}

std::string numberText(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";

    // Shortest round-trip digits in scientific form, e.g. "-1.5e-06".
    std::array<char, 64> buf{};
    // The longest shortest-form double takes 24 characters, so the buffer cannot run out and
    // res.ptr is the end of the text.
    auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    std::string_view sci(buf.data(), static_cast<size_t>(res.ptr - buf.data()));

    std::string out;
    // Taking the sign from the text rather than from a comparison keeps it on negative zero, which
    // becomes "-0.0".
    if (sci.front() == '-') {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    const auto ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.')
            digits.push_back(c);
    // atoi accepts the plus sign in "+03"; from_chars would reject it.
    int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());

    if (exponent >= -4 && exponent < 16) {
        if (exponent >= 0) {
            // 1500 has digits "15" and exponent 3, so intLen is 4 and two zeros are added; 12.5
            // has "125" and 1, so the point follows the second digit.
            const auto intLen = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intLen) {
                out += digits;
                out.append(intLen - digits.size(), '0');
                out += ".0";
            } else {
                out += digits.substr(0, intLen);
                out += '.';
                out += digits.substr(intLen);
            }
        } else {
            out += "0.";
            // 0.00015 has digits "15" and exponent -4, which puts three zeros after the point.
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }

    out += digits.substr(0, 1);
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    const int mag = std::abs(exponent);
    if (mag < 10)
        out += '0';
    out += std::to_string(mag);
    return out;
}

std::optional<double> parseReal(std::string_view text) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars accepts a minus of its own, so without this test "+-5" would read as -5.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Trailing characters, as in "1.5x", stop the parse early; text with no number leaves ptr at
    // the start and fails here too.
    if (ptr != text.data() + text.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Python-style: overflow is infinity, underflow is zero.
        const bool underflow =
            text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
        value = underflow ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace malvorin
