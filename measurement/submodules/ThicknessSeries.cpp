// SPDX-License-Identifier: MIT
#include "measurement/submodules/ThicknessSeries.h"

#include <cmath>

namespace ThicknessSeries {
namespace {

// Terms summed explicitly; the rest of the series is its integral. The
// integral stands in well once the terms vary slowly from one n to the next,
// past 2nk = 20: a thin layer sums more terms (k = 0.01: 1000), so that its
// factor keeps six digits too; 10^5 terms bound the work, and below k = 1e-4
// the factor is 1 to twelve digits anyway.
constexpr int fewestTerms = 64;
constexpr int mostTerms = 100000;

int explicitTerms(double k) {
    const double wanted = std::ceil(10.0 / k);
    return wanted < fewestTerms ? fewestTerms : wanted > mostTerms ? mostTerms : int(wanted);
}

// 1/sqrt(1 + y^2) - 1/sqrt(4 + y^2) without the cancellation of the two
// nearly equal roots at large y.
double term(double y) {
    const double a = std::sqrt(1.0 + y * y);
    const double b = std::sqrt(4.0 + y * y);
    return 3.0 / ((a + b) * a * b);
}

// The sum of term(2nk) over n > N, as the integral of term(2kx) from N + 1/2 to
// infinity (the midpoint rule's error falls as N^-4):
//   (ln 2 - asinh(2u) + asinh(u)) / (2k) with u = k (N + 1/2),
// rewritten as ln(1 + 3 / ((2 sqrt(u^2+1) + sqrt(4u^2+1)) (2u + sqrt(4u^2+1)))) / (2k),
// which keeps its digits when u is large.
double tail(double k, int terms) {
    const double u = k * (terms + 0.5);
    const double a = std::sqrt(u * u + 1.0);
    const double b = std::sqrt(4.0 * u * u + 1.0);
    return std::log1p(3.0 / ((2.0 * a + b) * (2.0 * u + b))) / (2.0 * k);
}

} // namespace

double factor(double k) {
    const int terms = explicitTerms(k);
    double sum = tail(k, terms);
    for (int n = terms; n >= 1; --n) // smallest terms first
        sum += term(2.0 * n * k);
    return std::log(2.0) / (k * (0.5 + 2.0 * sum));
}

} // namespace ThicknessSeries
