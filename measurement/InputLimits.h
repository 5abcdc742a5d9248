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

// The current ranges, index 0..4, once for every part that needs them: the
// range selector's entry, the target field's unit, limits, step and the value
// a choice of range resets it to; the instrument's code, the amperes of one
// unit of the field, and the current limit sent to the instrument (5 % above
// the maximum the name states, 12.5 % for 200 mA) with the text the messages
// name it by. The window's texts write micro as U+03BC, the messages as the
// SI prefix table does, U+00B5.
struct TargetRange {
    const char* entryText; // the range selector's entry
    const char* unit;      // "mA" or "μA" (U+03BC)
    int decimals;
    double minimum;
    double maximum;
    double step;
    double value;
    int code;              // the instrument's range code
    double amperesPerUnit; // 0.001 for mA, 1e-06 for uA
    double limitAmperes;
    const char* limitText; // "200 mA", "2000 \u00B5A"
};

inline constexpr TargetRange targetRanges[5] = {
    {"1 - Max 200 mA", "mA", 2, -200, 200, 0.01, 100, 1, 0.001, 0.225, "200 mA"},
    {"2 - Max 20 mA", "mA", 3, -20, 20, 0.001, 10, 2, 0.001, 0.021, "20 mA"},
    {"3 - Max 2000 \u03BCA", "\u03BCA", 1, -2000, 2000, 0.1, 1000, 3, 1e-06, 0.0021,
     "2000 \u00B5A"},
    {"4 - Max 200 \u03BCA", "\u03BCA", 2, -200, 200, 0.01, 100, 4, 1e-06, 0.00021, "200 \u00B5A"},
    {"5 - Max 20 \u03BCA", "\u03BCA", 3, -20, 20, 0.001, 10, 5, 1e-06, 2.1e-05, "20 \u00B5A"},
};

// Samples per point: the rate selector's entries 2^7 .. 2^15, index 0..8
// (the instrument's oversampling code is the index + 1).
inline constexpr int firstSamplesExponent = 7;
inline constexpr int rateCount = 9;
inline constexpr int defaultRateIndex = 4; // 2048
// 2^(index + 7); 0 for an index no exponent of a long long has.
inline constexpr long long samplesPerPoint(int rateIndex) {
    const int exponent = rateIndex + firstSamplesExponent;
    return exponent < 0 || exponent > 62 ? 0 : 1LL << exponent;
}

// The instrument's oversampling code for a rate index, and the samples per
// point that a code the instrument reports stands for.
inline constexpr int oversamplingCode(int rateIndex) {
    return rateIndex + 1;
}
inline constexpr long long samplesPerCode(int code) {
    return samplesPerPoint(code - 1);
}
static_assert(samplesPerCode(oversamplingCode(defaultRateIndex)) == 2048);

inline constexpr Limit probeSpacing{0.001, 5, 3};
inline constexpr Limit maxVoltage{-10, 10, 3};
inline constexpr Limit voltageIncrement{0.001, 10, 3};
inline constexpr Limit repeats{1, 500, 0};
inline constexpr Limit sampleSize{1, 600, 2};
inline constexpr Limit thickness{0, 10000, 3};

// Rounds as a spin box with that many decimals does.
double rounded(double value, int decimals);

} // namespace InputLimits
