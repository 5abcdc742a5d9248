// SPDX-License-Identifier: MIT
#pragma once

// The correction factors evaluated a second way, from representations that
// share no code and no series with the program's: the test's reference.
// Normalisation as the program's: the factor multiplies pi / ln 2 * dV / I.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace IndependentPhysics {

// Thick layer, k = t / s, from the modified Bessel form of the same potential:
// ln 2 / (ln 2 + 2 sum_{m>=1} [K0(pi m / k) - K0(2 pi m / k)]).
inline double thicknessFactor(double k) {
    double sum = 0.0;
    for (int m = 1;; ++m) {
        const double x = std::numbers::pi * m / k;
        sum += std::cyl_bessel_k(0.0, x) - std::cyl_bessel_k(0.0, 2.0 * x);
        if (x > 40.0) // K0(40) ~ 1e-18
            break;
    }
    return std::log(2.0) / (std::log(2.0) + 2.0 * sum);
}

// The Neumann Green's function of -g'' + q^2 g = delta(x - x0) on [-L/2, L/2],
// cosh(q (L/2 - x>)) cosh(q (L/2 + x<)) / (q sinh(q L)), with every exponent
// folded to be non-positive.
inline double modeGreen(double q, double length, double x, double x0) {
    const double hi = std::max(x, x0);
    const double lo = std::min(x, x0);
    const double num = std::exp(-q * (hi - lo)) + std::exp(-q * (length + hi + lo)) +
                       std::exp(-q * (length - hi - lo)) + std::exp(-q * (2 * length - hi + lo));
    return num / (2.0 * q * (1.0 - std::exp(-2.0 * q * length)));
}

// Rectangle length x width (spacings, probe line along the length, probes at the
// centre), from the expansion of the potential in the cosine modes across the
// width: the uniform mode carries 1/W between the inner probes, mode m the
// difference of its Green's functions at the probes.
inline double rectangleFactor(double length, double width) {
    double voltage = 1.0 / width; // sheet resistance 1, current 1
    for (int m = 1; m < 100000; ++m) {
        const double q = 2.0 * std::numbers::pi * m / width;
        const double term =
            (4.0 / width) * (modeGreen(q, length, 0.5, 1.5) - modeGreen(q, length, 0.5, -1.5));
        voltage += term;
        if (std::fabs(term) < 1e-17 * voltage)
            break;
    }
    return std::log(2.0) / (std::numbers::pi * voltage);
}

// A disc of diameter D (spacings) with the probes at its centre: the image of a
// point source in a circle with an insulating rim lies at R^2 / x.
inline double discFactor(double diameter) {
    const double r2 = diameter * diameter / 4.0;
    // Potential at the inner probes from +1 at -1.5 and -1 at +1.5 and their
    // images at -R^2/1.5 and +R^2/1.5 (same sign), in units of 1 / (2 pi).
    auto potential = [&](double x) {
        const double image = r2 / 1.5;
        return -std::log(std::fabs(x + 1.5)) + std::log(std::fabs(x - 1.5)) -
               std::log(std::fabs(x + image)) + std::log(std::fabs(x - image));
    };
    const double voltage = (potential(-0.5) - potential(0.5)) / (2.0 * std::numbers::pi);
    return std::log(2.0) / (std::numbers::pi * voltage);
}

} // namespace IndependentPhysics
