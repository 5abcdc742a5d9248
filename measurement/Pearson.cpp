// SPDX-License-Identifier: MIT
#include "Pearson.h"

#include <algorithm>
#include <cmath>

double pearson(const QVector<double>& x, const QVector<double>& y) {
    const int n = std::min(x.size(), y.size());
    auto allEqual = [n](const QVector<double>& v) {
        return std::all_of(v.begin(), v.begin() + n, [&](double e) { return e == v[0]; });
    };
    // A constant sequence has no correlation at all, not a tiny one from the
    // rounding of its mean.
    if (n == 0 || allEqual(x) || allEqual(y))
        return std::nan("");
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = x[i] - mx;
        const double dy = y[i] - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    const double r = sxy / std::sqrt(sxx * syy);
    if (std::isnan(r))
        return r;
    return std::clamp(r, -1.0, 1.0);
}
