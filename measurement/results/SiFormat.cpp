// SPDX-License-Identifier: MIT
#include "measurement/results/SiFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Prefixes for k = -8 .. 8; the micro sign is U+00B5.
const std::array<QString, 17> prefixes{
    QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("a"),      QStringLiteral("f"),
    QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("\u00B5"), QStringLiteral("m"),
    QString(),           QStringLiteral("k"), QStringLiteral("M"),      QStringLiteral("G"),
    QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("E"),      QStringLiteral("Z"),
    QStringLiteral("Y")};

constexpr int lowestPower = -9;
constexpr int highestPower = 9;

// Four significant digits in the shortest form (printf's %.4g in the C locale):
// trailing zeros dropped, exponent form only for exponents below -4 or from 4.
QString fourDigits(double value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 4);
    return QString::fromLatin1(buffer.data(), static_cast<int>(result.ptr - buffer.data()));
}

// floor(log_1000 |value|), corrected where the logarithm rounds across a power
// of 1000, and limited to -9 .. 9.
int powerOf1000(double magnitude) {
    int k = static_cast<int>(std::floor(std::log10(magnitude) / 3.0));
    if (magnitude / std::pow(1000.0, k) >= 1000.0)
        ++k;
    else if (magnitude / std::pow(1000.0, k) < 1.0)
        --k;
    return std::clamp(k, lowestPower, highestPower);
}

} // namespace

QString siFormat(double value) {
    // Not a number has no sign to show, whatever its sign bit.
    if (std::isnan(value))
        return QStringLiteral("nan ");
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || magnitude < 1e-25)
        return fourDigits(value) + QLatin1Char(' ');
    const int k = powerOf1000(magnitude);
    const QString digits = fourDigits(value / std::pow(1000.0, k));
    if (k == lowestPower || k == highestPower)
        return digits + QStringLiteral("e%1").arg(3 * k);
    return digits + QLatin1Char(' ') + prefixes[static_cast<std::size_t>(k + 8)];
}
