// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/SiAxisTicker.h"

#include "measurement/results/SiPrefix.h"

#include <algorithm>
#include <cmath>

namespace {

// The axes stop at yocto and yotta.
constexpr int smallestExponent = -24;
constexpr int largestExponent = 24;
// A double's digits: no step needs more decimals than this to be told apart.
constexpr int mostDecimals = 15;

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

int SiAxisTicker::decimalsForStep(double step) {
    step = std::abs(step);
    if (!std::isfinite(step) || step == 0)
        return 0;
    int decimals = std::clamp(-static_cast<int>(std::floor(std::log10(step))), 0, mostDecimals);
    // 2.5e-5 is not a whole number of 1e-5: one decimal more.
    while (decimals < mostDecimals) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) <= 1e-6 * scaled)
            break;
        ++decimals;
    }
    return decimals;
}

QString SiAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                                   int precision) {
    if (m_step <= 0)
        return QCPAxisTicker::getTickLabel(tick / SiPrefix::power(m_exponent), locale, formatChar,
                                           precision);
    const double power = SiPrefix::power(m_exponent);
    // The tick at zero is zero, whatever rounding left of it (-1e-17).
    const double value = std::abs(tick) < m_step * 1e-6 ? 0.0 : tick / power;
    return locale.toString(value, 'f', decimalsForStep(m_step / power));
}

double SiAxisTicker::getTickStep(const QCPRange& range) {
    double step = QCPAxisTicker::getTickStep(range);
    // 2.5 becomes 2 and 0.5 becomes 1: ticks stand on whole repeats.
    if (m_integerSteps)
        step = std::max(1.0, std::floor(step));
    m_step = step;
    return step;
}
