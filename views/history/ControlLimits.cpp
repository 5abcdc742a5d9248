// SPDX-License-Identifier: MIT
#include "views/history/ControlLimits.h"

#include <cmath>
#include <numeric>

// Turns a series of means into a centre line and limits that outside then tests single values
// against; 940, 950 and 960 give mean 950, sigma 10 and limits 920 and 980.
ControlLimits ControlLimits::of(const std::vector<double>& means) {
    ControlLimits limits;
    limits.count = static_cast<int>(means.size());
    if (means.empty())
        return limits;
    const double n = static_cast<double>(means.size());
    limits.mean = std::accumulate(means.begin(), means.end(), 0.0) / n;
    // One mean still sets the centre line, but stops here because n - 1 would be a zero divisor.
    if (means.size() < 2)
        return limits;
    double squares = 0;
    for (double m : means)
        squares += (m - limits.mean) * (m - limits.mean);
    limits.sigma = std::sqrt(squares / (n - 1));
    limits.lower = limits.mean - width * limits.sigma;
    limits.upper = limits.mean + width * limits.sigma;
    return limits;
}

bool ControlLimits::hasLimits() const {
    return std::isfinite(lower) && std::isfinite(upper);
}

bool ControlLimits::outside(double value) const {
    return hasLimits() && (value < lower || value > upper);
}
