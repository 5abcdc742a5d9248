// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

// The SI prefixes from yocto to yotta and the powers of ten they stand for,
// one factor of 1000 apart, with 10^-27 and 10^27 beyond them for numbers
// that have no prefix. The powers are the literals' doubles, the nearest ones
// to the decimal values: a C library's pow() may be an ulp off (MinGW's
// pow(10, -3) is 0.0010000000000000002), and the prefix of an exact power,
// or the digits shown under it, would then slip to the next one down.
// Header-only: the result texts and the plots' axes share it, and the widget
// layer may not link the results library.
class SiPrefix {
public:
    static constexpr int smallestExponent = -27;
    static constexpr int largestExponent = 27;

    // 10^exponent for a multiple of three within -27..27 (clamped to them).
    static double power(int exponent) { return powers[index(exponent)]; }

    // The multiple of three within lowest..highest whose power is the
    // largest not above magnitude: 0.001 gives -3, 0.000999 gives -6, 4700
    // gives 3. Smaller magnitudes give lowest, larger ones highest; zero, NaN
    // and infinity give 0.
    static int exponentFor(double magnitude, int lowest = smallestExponent,
                           int highest = largestExponent) {
        if (!std::isfinite(magnitude) || magnitude <= 0.0)
            return 0;
        // powers[i] <= magnitude < powers[i + 1]
        const auto above = std::upper_bound(powers.begin(), powers.end(), magnitude);
        const int i = above == powers.begin() ? 0 : static_cast<int>(above - powers.begin()) - 1;
        return std::clamp(smallestExponent + 3 * i, lowest, highest);
    }

    // "m" for -3, the micro sign U+00B5 for -6, "k" for 3; empty for 0 and
    // for -27 and 27, which have no prefix.
    static QString symbol(int exponent) { return QString::fromUtf8(symbols[index(exponent)]); }

private:
    static std::size_t index(int exponent) {
        return static_cast<std::size_t>(
            (std::clamp(exponent, smallestExponent, largestExponent) - smallestExponent) / 3);
    }

    // clang-format off: the powers of 1000 and their symbols, smallest first
    static constexpr std::array<double, 19> powers{1e-27, 1e-24, 1e-21, 1e-18, 1e-15, 1e-12, 1e-9,
                                                   1e-6,  1e-3,  1e0,   1e3,   1e6,   1e9,   1e12,
                                                   1e15,  1e18,  1e21,  1e24,  1e27};
    static constexpr std::array<const char*, 19> symbols{"",       "y", "z", "a", "f", "p", "n",
                                                         "\u00B5", "m", "",  "k", "M", "G", "T",
                                                         "P",      "E", "Z", "Y", ""};
    // clang-format on
};
