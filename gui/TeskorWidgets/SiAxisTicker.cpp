// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/SiAxisTicker.h"

#include "measurement/results/SiPrefix.h"

#include <algorithm>
#include <cmath>

namespace {

// The axes stop at yocto and yotta.
constexpr int smallestExponent = -24;
constexpr int largestExponent = 24;

} // namespace

int SiAxisTicker::exponentFor(double maxMagnitude) {
    return SiPrefix::exponentFor(maxMagnitude, smallestExponent, largestExponent);
}

// Clamped first, so an exponent of 27 gets the symbol of 24.
QString SiAxisTicker::prefixFor(int exponent) {
    return SiPrefix::symbol(std::clamp(exponent, smallestExponent, largestExponent));
}

// Judges the range by its end farther from zero: -5 to 2 counts as 5.
bool SiAxisTicker::updateFor(const QCPRange& range) {
    const int exponent = exponentFor(std::max(std::abs(range.lower), std::abs(range.upper)));
    if (exponent == m_exponent)
        return false;
    m_exponent = exponent;
    return true;
}

// Reads m_exponent, so updateFor must have seen the current range before the labels are made, or
// they disagree with the prefix in the title.
QString SiAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                                   int precision) {
    return QCPAxisTicker::getTickLabel(tick / SiPrefix::power(m_exponent), locale, formatChar,
                                       precision);
}

// The base class's step changes only on counting axes, where the lower bound of 1 keeps floor from
// giving a step of 0.
double SiAxisTicker::getTickStep(const QCPRange& range) {
    const double step = QCPAxisTicker::getTickStep(range);
    if (!m_integerSteps)
        return step;
    // 2.5 becomes 2 and 0.5 becomes 1: ticks stand on whole repeats.
    return std::max(1.0, std::floor(step));
}
