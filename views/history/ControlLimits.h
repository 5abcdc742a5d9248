// SPDX-License-Identifier: MIT
#pragma once

#include <limits>
#include <vector>

// The control limits of a series of run means (a check standard measured
// again and again): the centre line is their mean, the limits lie three
// sample standard deviations (divisor n - 1) of the means either side of it.
// With fewer than two means there is no deviation and so no limits: sigma,
// lower and upper are NaN and nothing lies outside.
class ControlLimits {
public:
    static constexpr double width = 3.0; // limits at mean +/- width * sigma

    static constexpr double none = std::numeric_limits<double>::quiet_NaN();

    int count = 0;
    double mean = none;
    double sigma = none;
    double lower = none;
    double upper = none;

    static ControlLimits of(const std::vector<double>& means);

    bool hasLimits() const;
    // Strictly beyond a limit; a mean on a limit is inside.
    bool outside(double value) const;
};
