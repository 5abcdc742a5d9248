// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The limits and precision of every input, as the window's controls hold
// them. The command line refuses a value outside them and rounds to the same
// number of decimals, so both front ends hand the engine the same values.
namespace InputLimits {

struct Limit {
    double minimum;
    double maximum;
    int decimals;
};

// Target current per range index 0..4: the unit, limits, step and the value
// a choice of range resets the field to.
struct TargetRange {
    const char* entryText; // the range selector's entry
    const char* unit;      // "mA" or "μA" (U+03BC)
    int decimals;
    double minimum;
    double maximum;
    double step;
    double value;
};

inline constexpr TargetRange targetRanges[5] = {
    {"1 - Max 200 mA", "mA", 2, -200, 200, 0.01, 100},
    {"2 - Max 20 mA", "mA", 3, -20, 20, 0.001, 10},
    {"3 - Max 2000 \u03BCA", "\u03BCA", 1, -2000, 2000, 0.1, 1000},
    {"4 - Max 200 \u03BCA", "\u03BCA", 2, -200, 200, 0.01, 100},
    {"5 - Max 20 \u03BCA", "\u03BCA", 3, -20, 20, 0.001, 10},
};

inline constexpr Limit probeSpacing{0.001, 5, 3};
inline constexpr Limit maxVoltage{-10, 10, 3};
inline constexpr Limit voltageIncrement{0.001, 10, 3};
inline constexpr Limit repeats{1, 500, 0};
inline constexpr Limit sampleSize{1, 600, 2};
inline constexpr Limit thickness{0, 10000, 3};

// Rounds as a spin box with that many decimals does.
double rounded(double value, int decimals);

} // namespace InputLimits
