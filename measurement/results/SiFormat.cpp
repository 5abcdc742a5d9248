// SPDX-License-Identifier: MIT
#include "measurement/results/SiFormat.h"

#include "measurement/results/SiPrefix.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// Four significant digits in the shortest form (printf's %.4g in the C locale):
// trailing zeros dropped, exponent form only for exponents below -4 or from 4.
QString fourDigits(double value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 4);
    return QString::fromLatin1(buffer.data(), static_cast<int>(result.ptr - buffer.data()));
}

} // namespace

QString siFormat(double value) {
    // Not a number has no sign to show, whatever its sign bit.
    if (std::isnan(value))
        return QStringLiteral("nan ");
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || magnitude < 1e-25)
        return fourDigits(value) + QLatin1Char(' ');
    // Beyond yocto and yotta the power is written out: 10^-27 and 10^27.
    const int exponent = SiPrefix::exponentFor(magnitude);
    const QString digits = fourDigits(value / SiPrefix::power(exponent));
    if (exponent == SiPrefix::smallestExponent || exponent == SiPrefix::largestExponent)
        return digits + QStringLiteral("e%1").arg(exponent);
    return digits + QLatin1Char(' ') + SiPrefix::symbol(exponent);
}
