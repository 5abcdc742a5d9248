// SPDX-License-Identifier: MIT
#include "measurement/results/SpreadFormat.h"

#include "measurement/results/SiPrefix.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int valueDigits = 4;
constexpr int spreadDigits = 2;
// A double carries about 15 digits: more decimals than that under the
// largest value would show noise.
constexpr int mostDigits = 15;

bool counts(double x) {
    return std::isfinite(x) && x != 0;
}

// The decimals that show `digits` significant digits of x (already scaled).
// The leading digit's place is taken after rounding: 9.99999e-5 to two
// digits is 1.0e-4, whose digits end at the fifth decimal, not the sixth.
int decimalsFor(double x, int digits) {
    const double magnitude = std::fabs(x);
    int leading = static_cast<int>(std::floor(std::log10(magnitude)));
    if (std::round(magnitude / std::pow(10.0, leading - digits + 1)) >= std::pow(10.0, digits))
        ++leading;
    return std::max(0, digits - 1 - leading);
}

} // namespace

SpreadFormat SpreadFormat::of(const std::vector<double>& values,
                              const std::vector<double>& spreads) {
    SpreadFormat format;
    double largest = 0;
    for (double v : values)
        if (counts(v))
            largest = std::max(largest, std::fabs(v));
    // Spreads alone (every value zero) take the prefix of the largest.
    if (largest == 0)
        for (double s : spreads)
            if (counts(s))
                largest = std::max(largest, std::fabs(s));
    if (largest == 0)
        return format;
    format.exponent_ = SiPrefix::exponentFor(largest, -24, 24);
    const double scale = SiPrefix::power(format.exponent_);
    int decimals = 0;
    for (double v : values)
        if (counts(v))
            decimals = std::max(decimals, decimalsFor(v / scale, valueDigits));
    for (double s : spreads)
        if (counts(s))
            decimals = std::max(decimals, decimalsFor(s / scale, spreadDigits));
    const int cap =
        std::max(0, mostDigits - 1 - static_cast<int>(std::floor(std::log10(largest / scale))));
    format.decimals_ = std::min(decimals, cap);
    return format;
}

QString SpreadFormat::prefix() const {
    return SiPrefix::symbol(exponent_);
}

QString SpreadFormat::number(double value) const {
    if (!std::isfinite(value))
        return QStringLiteral("\u2013");
    const double scaled = value / SiPrefix::power(exponent_);
    QString text = QString::number(scaled, 'f', decimals_);
    // A value that rounds to zero reads 0, not -0.
    const bool zero = std::none_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('1') && c <= QLatin1Char('9');
    });
    if (zero && text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text;
}

QString SpreadFormat::withUnit(double value, const QString& unit) const {
    return number(value) + QLatin1Char(' ') + prefix() + unit;
}

QString SpreadFormat::plusMinus(double value, double spread, const QString& unit) const {
    return number(value) + QStringLiteral(" \u00B1 ") + number(spread) + QLatin1Char(' ') +
           prefix() + unit;
}
