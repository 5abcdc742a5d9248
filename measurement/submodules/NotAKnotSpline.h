// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

// The interpolating cubic spline with not-a-knot end conditions: the first two
// intervals share one cubic, and so do the last two. It is evaluated anywhere;
// beyond the table the end cubics are continued without clamping. The
// correction factors do not rely on that: outside a table's span they use the
// physics instead.
class NotAKnotSpline {
public:
    // x strictly increasing, x.size() == y.size() >= 4; otherwise
    // std::invalid_argument.
    NotAKnotSpline(std::vector<double> x, std::vector<double> y);

    double operator()(double at) const;

    std::size_t size() const { return x_.size(); }

private:
    void solveSecondDerivatives();
    std::size_t pieceFor(double at) const;

    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<double> m_; // second derivative at each point
};
