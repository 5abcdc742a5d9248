// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/SiAxisTicker.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int smallestExponent = -24;
constexpr int largestExponent = 24;

// Index 0 is 10^-24; one entry per factor of 1000.
const std::array<const char*, 17> prefixes{
    {"y", "z", "a", "f", "p", "n", "\u00B5", "m", "", "k", "M", "G", "T", "P", "E", "Z", "Y"}};

} // namespace

int SiAxisTicker::exponentFor(double maxMagnitude) {
    if (!std::isfinite(maxMagnitude) || maxMagnitude <= 0.0)
        return 0;
    int exponent = static_cast<int>(std::floor(std::log10(maxMagnitude) / 3.0)) * 3;
    // log10 can land a hair beside an exact power of 1000; settle it exactly.
    if (maxMagnitude / std::pow(10.0, exponent) >= 1000.0)
        exponent += 3;
    else if (maxMagnitude / std::pow(10.0, exponent) < 1.0)
        exponent -= 3;
    return std::clamp(exponent, smallestExponent, largestExponent);
}

QString SiAxisTicker::prefixFor(int exponent) {
    const int index =
        (std::clamp(exponent, smallestExponent, largestExponent) - smallestExponent) / 3;
    return QString::fromUtf8(prefixes[static_cast<std::size_t>(index)]);
}

bool SiAxisTicker::updateFor(const QCPRange& range) {
    const int exponent = exponentFor(std::max(std::abs(range.lower), std::abs(range.upper)));
    if (exponent == m_exponent)
        return false;
    m_exponent = exponent;
    return true;
}

QString SiAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                                   int precision) {
    return QCPAxisTicker::getTickLabel(tick / std::pow(10.0, m_exponent), locale, formatChar,
                                       precision);
}

double SiAxisTicker::getTickStep(const QCPRange& range) {
    const double step = QCPAxisTicker::getTickStep(range);
    if (!m_integerSteps)
        return step;
    // 2.5 becomes 2 and 0.5 becomes 1: ticks stand on whole repeats.
    return std::max(1.0, std::floor(step));
}
