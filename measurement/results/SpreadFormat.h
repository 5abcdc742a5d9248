// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

// One number format for numbers read side by side (a table's column, a
// chart's limits, a tooltip's minimum and maximum): one SI prefix and one
// count of decimals, enough for four significant digits of every value and
// two of the smallest spread given, so that runs that differ by more than
// their spread read differently. 101.012 with a spread of 91.88e-6 reads
// "101.012000 ± 0.000092 Ω/square". Locale-proof (a point, no grouping).
class SpreadFormat {
public:
    // Four significant digits of each value and two of each spread (a
    // standard deviation, a sigma); zero and non-finite spreads and values
    // ask for nothing.
    static SpreadFormat of(const std::vector<double>& values,
                           const std::vector<double>& spreads = {});

    // The value under the common prefix, without it: "101.012000"; an en
    // dash for a value that is not finite.
    QString number(double value) const;
    // "101.012000 Ω/square", "95.30 kΩ/square": the prefix before the unit.
    QString withUnit(double value, const QString& unit) const;
    // "101.012000 ± 0.000092 Ω/square".
    QString plusMinus(double value, double spread, const QString& unit) const;

    // The power of ten of the prefix (a multiple of three) and the decimals.
    int exponent() const { return exponent_; }
    int decimals() const { return decimals_; }
    QString prefix() const;

private:
    int exponent_ = 0;
    int decimals_ = 0;
};
