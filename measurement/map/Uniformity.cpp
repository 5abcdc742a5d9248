// SPDX-License-Identifier: MIT
#include "measurement/map/Uniformity.h"

#include <cmath>
#include <limits>

// Reduces site values to spread figures in two passes: the first finds the count, sum and
// extremes, the second sums squared deviations from the mean, which must be known by then.
// Infinities as well as NaN are skipped in both, so the divisor is the count of finite sites, not
// the vector's size. figures() lays the stored results out as labelled rows without recomputing
// them.
Uniformity Uniformity::of(const std::vector<double>& values) {
    Uniformity u;
    double sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        if (!std::isfinite(v))
            continue;
        // The first finite value seeds both extremes, and strict comparison keeps the earliest of
        // equal sites. Skipped sites still count in the index: {NaN, 5, 5} gives minimumSite 1.
        if (u.n == 0 || v < u.minimum) {
            u.minimum = v;
            u.minimumSite = int(i);
        }
        if (u.n == 0 || v > u.maximum) {
            u.maximum = v;
            u.maximumSite = int(i);
        }
        sum += v;
        ++u.n;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (u.n == 0) {
        u.mean = u.standardDeviation = u.relativeDeviationPercent = nan;
        u.halfRangePercent = u.rangeOverSumPercent = u.minimum = u.maximum = nan;
        return u;
    }
    u.mean = sum / u.n;
    double squares = 0;
    for (double v : values)
        if (std::isfinite(v))
            squares += (v - u.mean) * (v - u.mean);
    // A single site has no sample deviation, so this and the percentage derived from it become
    // NaN.
    u.standardDeviation = u.n > 1 ? std::sqrt(squares / (u.n - 1)) : nan;
    u.relativeDeviationPercent = 100 * u.standardDeviation / u.mean;
    // The two range figures differ when the mean is off mid-range: 90, 90, 120 give 30 / 200 = 15
    // % here and 30 / 210 = 14.3 % below.
    u.halfRangePercent = 100 * (u.maximum - u.minimum) / (2 * u.mean);
    u.rangeOverSumPercent = 100 * (u.maximum - u.minimum) / (u.maximum + u.minimum);
    return u;
}

std::vector<Uniformity::Figure> Uniformity::figures() const {
    const QString ohms = QStringLiteral("\u03A9/square");
    const QString percent = QStringLiteral("%");
    return {
        {QStringLiteral("Sites"), QStringLiteral("n"), double(n), QString()},
        {QStringLiteral("Mean"), QStringLiteral("mean of the sites"), mean, ohms},
        {QStringLiteral("Standard deviation"), QStringLiteral("sample, n - 1"), standardDeviation,
         ohms},
        {QStringLiteral("Non-uniformity (sigma)"), QStringLiteral("sigma / mean"),
         relativeDeviationPercent, percent},
        {QStringLiteral("Non-uniformity (half range)"), QStringLiteral("(max - min) / (2 mean)"),
         halfRangePercent, percent},
        {QStringLiteral("Non-uniformity (range over sum)"),
         QStringLiteral("(max - min) / (max + min)"), rangeOverSumPercent, percent},
        {QStringLiteral("Minimum"), QStringLiteral("smallest site value"), minimum, ohms},
        {QStringLiteral("Maximum"), QStringLiteral("largest site value"), maximum, ohms},
    };
}
