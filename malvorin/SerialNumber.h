// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace malvorin {

// The instrument's 48-bit serial number, least significant field first:
// board_number bits 0-15, week 16-21, year-2000 22-29, model 30-37, product 38-47.
struct SerialNumber {
    unsigned board_number = 0;
    unsigned week = 0;
    unsigned year = 0;
    unsigned model = 0;
    unsigned product = 0;

    static SerialNumber decode(std::uint64_t packed);
    std::uint64_t encode() const; // fields cut to their widths
    bool operator==(const SerialNumber&) const = default;
};

// A serial number to program; missing week and year are today's (weeks begin
// on Monday, days before the first Monday are week 0), the rest 0.
struct SerialNumberUpdate {
    // Initialised, so that designated initialisers may leave fields out.
    std::optional<unsigned> board_number = std::nullopt;
    std::optional<unsigned> week = std::nullopt;
    std::optional<unsigned> year = std::nullopt;
    std::optional<unsigned> model = std::nullopt;
    std::optional<unsigned> product = std::nullopt;
};

} // namespace malvorin
