// SPDX-License-Identifier: MIT
#include "views/map/ColourScaleTicker.h"

#include <algorithm>
#include <cmath>

namespace views {

namespace {
constexpr int mostDecimals = 12;
// A round tick nearer an end than this share of a step would crowd its label.
constexpr double crowding = 0.45;
} // namespace

int ColourScaleTicker::decimalsFor(const QVector<double>& ticks) {
    for (int decimals = 0; decimals < mostDecimals; ++decimals) {
        bool distinct = true;
        for (int i = 1; i < ticks.size() && distinct; ++i)
            distinct = QString::number(ticks[i - 1], 'f', decimals) !=
                       QString::number(ticks[i], 'f', decimals);
        if (distinct)
            return decimals;
    }
    return mostDecimals;
}

QVector<double> ColourScaleTicker::createTickVector(double tickStep, const QCPRange& range) {
    QVector<double> ticks{range.lower};
    if (tickStep > 0 && std::isfinite(tickStep)) {
        const double first = std::ceil(range.lower / tickStep) * tickStep;
        for (double t = first; t < range.upper; t += tickStep)
            if (t - range.lower > crowding * tickStep && range.upper - t > crowding * tickStep)
                ticks << t;
    }
    if (range.upper > range.lower)
        ticks << range.upper;
    // The ends are the values measured: shown as they are, to the
    // decimals of the ticks and two more at most.
    const int least = decimalsFor(ticks);
    decimals_ = least;
    for (double end : {range.lower, range.upper}) {
        int d = least;
        while (d < least + 2 &&
               std::fabs(QString::number(end, 'f', d).toDouble() - end) > 1e-9 * std::fabs(end))
            ++d;
        decimals_ = std::max(decimals_, d);
    }
    return ticks;
}

QString ColourScaleTicker::getTickLabel(double tick, const QLocale& locale, QChar, int) {
    return locale.toString(tick, 'f', decimals_);
}

QVector<double> ColourScaleTicker::createSubTickVector(int, const QVector<double>&) {
    return {};
}

} // namespace views
