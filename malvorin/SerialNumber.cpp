// SPDX-License-Identifier: MIT
#include "SerialNumber.h"

namespace malvorin {
namespace {

// Bit layout of the packed number, least significant field first.
constexpr unsigned boardShift = 0, boardMask = 0xFFFF;
constexpr unsigned weekShift = 16, weekMask = 0x3F;
constexpr unsigned yearShift = 22, yearMask = 0xFF;
constexpr unsigned modelShift = 30, modelMask = 0xFF;
// Each shift is the previous shift plus the previous field's width; overlapping fields would
// corrupt each other when encode ORs them.
constexpr unsigned productShift = 38, productMask = 0x3FF;

// Shifts before masking, so the masks describe a field moved down to bit 0.
unsigned field(std::uint64_t packed, unsigned shift, unsigned mask) {
    return static_cast<unsigned>((packed >> shift) & mask);
}

// Masking first keeps an oversized value out of its neighbour: week 65 is stored as 1. The cast
// must precede the shift, since model and product reach beyond 32 bits.
std::uint64_t place(unsigned value, unsigned shift, unsigned mask) {
    return static_cast<std::uint64_t>(value & mask) << shift;
}

} // namespace

// Bits 48 and up are ignored, so encoding the result does not bring them back.
SerialNumber SerialNumber::decode(std::uint64_t packed) {
    SerialNumber s;
    s.board_number = field(packed, boardShift, boardMask);
    s.week = field(packed, weekShift, weekMask);
    s.year = field(packed, yearShift, yearMask);
    s.model = field(packed, modelShift, modelMask);
    s.product = field(packed, productShift, productMask);
    return s;
}

std::uint64_t SerialNumber::encode() const {
    return place(board_number, boardShift, boardMask) | place(week, weekShift, weekMask) |
           place(year, yearShift, yearMask) | place(model, modelShift, modelMask) |
           place(product, productShift, productMask);
}

} // namespace malvorin
