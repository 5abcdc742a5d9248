// SPDX-License-Identifier: MIT
#include "measurement/submodules/NotAKnotSpline.h"

#include <algorithm>
#include <stdexcept>

NotAKnotSpline::NotAKnotSpline(std::vector<double> x, std::vector<double> y)
    : x_(std::move(x)), y_(std::move(y)) {
    if (x_.size() != y_.size() || x_.size() < 4)
        throw std::invalid_argument("not-a-knot spline needs at least four points");
    for (std::size_t i = 1; i < x_.size(); ++i) {
        if (!(x_[i] > x_[i - 1]))
            throw std::invalid_argument("spline abscissae must increase strictly");
    }
    solveSecondDerivatives();
}

// Second derivatives M_i of the spline. Interior rows are the usual continuity
// equations h_{i-1} M_{i-1} + 2 (h_{i-1} + h_i) M_i + h_i M_{i+1} = 6 (slope_i - slope_{i-1}).
// Not-a-knot asks for a continuous third derivative at x_1 and x_{n-2}:
// (M_1 - M_0) / h_0 = (M_2 - M_1) / h_1, and likewise at the other end. Those two
// conditions eliminate M_0 and M_{n-1} from the first and last interior rows,
// which leaves a diagonally dominant tridiagonal system in M_1 .. M_{n-2}.
void NotAKnotSpline::solveSecondDerivatives() {
    const std::size_t n = x_.size();
    std::vector<double> h(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        h[i] = x_[i + 1] - x_[i];

    const std::size_t unknowns = n - 2; // M_1 .. M_{n-2}
    std::vector<double> sub(unknowns), diag(unknowns), super(unknowns), rhs(unknowns);
    for (std::size_t j = 0; j < unknowns; ++j) {
        const std::size_t i = j + 1;
        sub[j] = h[i - 1];
        diag[j] = 2.0 * (h[i - 1] + h[i]);
        super[j] = h[i];
        rhs[j] = 6.0 * ((y_[i + 1] - y_[i]) / h[i] - (y_[i] - y_[i - 1]) / h[i - 1]);
    }
    // M_0 = ((h0 + h1) M_1 - h0 M_2) / h1 folded into the first row.
    diag[0] += h[0] * (h[0] + h[1]) / h[1];
    super[0] -= h[0] * h[0] / h[1];
    // M_{n-1} = ((h_{n-3} + h_{n-2}) M_{n-2} - h_{n-2} M_{n-3}) / h_{n-3} folded into the last.
    const double a = h[n - 3];
    const double b = h[n - 2];
    diag[unknowns - 1] += b * (a + b) / a;
    sub[unknowns - 1] -= b * b / a;

    // Thomas algorithm; no pivoting is needed for a diagonally dominant system.
    for (std::size_t j = 1; j < unknowns; ++j) {
        const double w = sub[j] / diag[j - 1];
        diag[j] -= w * super[j - 1];
        rhs[j] -= w * rhs[j - 1];
    }
    m_.assign(n, 0.0);
    m_[unknowns] = rhs[unknowns - 1] / diag[unknowns - 1];
    for (std::size_t j = unknowns - 1; j-- > 0;)
        m_[j + 1] = (rhs[j] - super[j] * m_[j + 2]) / diag[j];

    m_[0] = ((h[0] + h[1]) * m_[1] - h[0] * m_[2]) / h[1];
    m_[n - 1] = ((a + b) * m_[n - 2] - b * m_[n - 3]) / a;
}

// The piece whose cubic covers `at`: below the table the first piece, above it
// the last one, so the end cubics are continued.
std::size_t NotAKnotSpline::pieceFor(double at) const {
    const auto upper = std::upper_bound(x_.begin(), x_.end(), at);
    const auto index = static_cast<std::size_t>(std::distance(x_.begin(), upper));
    const std::size_t last = x_.size() - 2;
    if (index == 0)
        return 0;
    return std::min(index - 1, last);
}

double NotAKnotSpline::operator()(double at) const {
    const std::size_t i = pieceFor(at);
    const double h = x_[i + 1] - x_[i];
    const double a = (x_[i + 1] - at) / h;
    const double b = (at - x_[i]) / h;
    return a * y_[i] + b * y_[i + 1] +
           ((a * a * a - a) * m_[i] + (b * b * b - b) * m_[i + 1]) * (h * h) / 6.0;
}
