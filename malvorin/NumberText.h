// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace malvorin {

// The one text form of numbers for the whole system: command arguments sent to
// the instrument and cells of every CSV file. Integers are plain decimal.
// Doubles are the shortest digit string that reads back as the same double,
// positional (with ".0" kept for whole values) while the decimal exponent lies
// in -4..15, otherwise scientific with a signed exponent of at least two
// digits; "nan", "inf", "-inf". Independent of the C and Qt locales.
std::string numberText(double value);
std::string numberText(long long value);
inline std::string numberText(int value) {
    return numberText(static_cast<long long>(value));
}
inline std::string numberText(long value) {
    return numberText(static_cast<long long>(value));
}

// Reads a real as the reply formatters do: surrounding white space, an
// optional sign, a decimal number with or without a point and an optional
// exponent ("e" or "E", optionally signed). Anything else gives nullopt.
std::optional<double> parseReal(std::string_view text);

} // namespace malvorin
