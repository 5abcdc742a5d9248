// SPDX-License-Identifier: MIT
#include "views/map/MapInterpolation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace views {

namespace {

// Turns scattered site values into a surface and samples it on a grid. The constructor tries to
// solve the spline and leaves weights_ empty when that is skipped or fails; at() reads that
// emptiness to choose between the spline and inverse distance, then clamps the result. grid()
// builds one surface, fills the cells inside the outline and afterwards overwrites the cells that
// hold sites, so that pass has to come last. Index and coordinate conversions share one
// convention, n centres with the first on lo and the last on hi, which needs n of at least 2 and
// hi above lo.
int nearestIndex(double v, double lo, double hi, int n) {
    const int i = int(std::lround((v - lo) / (hi - lo) * (n - 1)));
    return std::clamp(i, 0, n - 1);
}

// Inverse of nearestIndex. With lo -50, hi 50 and n 5 the centres are 25 apart: index 1 lies at
// -25, and -30 maps back to lround(0.8) = 1.
double centre(int i, double lo, double hi, int n) {
    return lo + (hi - lo) * i / (n - 1);
}

// The thin-plate kernel r^2 ln r, written in r^2.
double kernel(double r2) {
    // Half of r^2 ln(r^2) equals r^2 ln r without a square root. At zero distance the limit 0 is
    // returned, since 0 times log(0) would be NaN.
    return r2 > 0 ? 0.5 * r2 * std::log(r2) : 0.0;
}

// Solves a x = b in place by Gaussian elimination with partial pivoting;
// false when the matrix is singular to working precision.
bool solve(std::vector<double>& a, std::vector<double>& b) {
    const std::size_t n = b.size();
    double largest = 0;
    for (double v : a)
        largest = std::max(largest, std::fabs(v));
    // The threshold follows the largest entry, so the singularity test does not depend on the
    // units of the matrix.
    const double tiny = largest * 1e-12;
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col]))
                pivot = r;
        // Written as a negated comparison so that a NaN pivot is refused too, as is an all-zero
        // matrix, where tiny is 0.
        if (!(std::fabs(a[pivot * n + col]) > tiny))
            return false;
        if (pivot != col) {
            for (std::size_t c = 0; c < n; ++c)
                std::swap(a[col * n + c], a[pivot * n + c]);
            std::swap(b[col], b[pivot]);
        }
        for (std::size_t r = col + 1; r < n; ++r) {
            // The pivot is the largest entry left in its column, so f stays within -1 and 1 and
            // rounding errors are not magnified.
            const double f = a[r * n + col] / a[col * n + col];
            if (f == 0)
                continue;
            for (std::size_t c = col; c < n; ++c)
                a[r * n + c] -= f * a[col * n + c];
            b[r] -= f * b[col];
        }
    }
    // Back substitution from the last row up: the entries of b beyond r already hold solutions.
    // The test decrements afterwards because r is unsigned and could never fall below 0.
    for (std::size_t r = n; r-- > 0;) {
        double s = b[r];
        for (std::size_t c = r + 1; c < n; ++c)
            s -= a[r * n + c] * b[c];
        b[r] = s / a[r * n + r];
    }
    return true;
}

} // namespace

int MapGrid::columnOf(double x) const {
    return nearestIndex(x, xMin, xMax, columns);
}

int MapGrid::rowOf(double y) const {
    return nearestIndex(y, yMin, yMax, rows);
}

MapInterpolation::MapInterpolation(std::vector<MapSample> samples) : samples_(std::move(samples)) {
    if (samples_.empty())
        return;
    const auto [lo, hi] = std::minmax_element(
        samples_.begin(), samples_.end(),
        [](const MapSample& a, const MapSample& b) { return a.value < b.value; });
    low_ = lo->value;
    high_ = hi->value;
    // A failed solve leaves half-eliminated numbers in weights_; clearing them makes isSpline()
    // false and sends at() to inverse distance.
    if (samples_.size() >= 3 && samples_.size() <= largestSpline && !solveSpline())
        weights_.clear();
}

bool MapInterpolation::solveSpline() {
    const std::size_t n = samples_.size();
    const std::size_t m = n + 3;
    // Dividing by the largest coordinate brings both axes into -1 to 1, which keeps the kernel and
    // linear terms comparable with the column of ones. If every site is at the origin there is no
    // scale, and no spline.
    scale_ = 0;
    for (const MapSample& s : samples_)
        scale_ = std::max({scale_, std::fabs(s.x), std::fabs(s.y)});
    if (!(scale_ > 0))
        return false;
    // [K P; P' 0] [w; a] = [v; 0], K_ij = kernel(|p_i - p_j|^2), P_i = (1, x_i, y_i).
    std::vector<double> a(m * m, 0.0);
    // Holds the right-hand side first and the solution after solve(). The last three entries stay
    // 0: they demand that the site weights sum to zero, also when multiplied by x or by y.
    weights_.assign(m, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double xi = samples_[i].x / scale_;
        const double yi = samples_[i].y / scale_;
        for (std::size_t j = 0; j < n; ++j) {
            const double dx = xi - samples_[j].x / scale_;
            const double dy = yi - samples_[j].y / scale_;
            // The diagonal comes out as 0, so the elimination cannot start without the row swaps
            // in solve().
            a[i * m + j] = kernel(dx * dx + dy * dy);
        }
        const double p[3] = {1, xi, yi};
        for (std::size_t k = 0; k < 3; ++k) {
            a[i * m + n + k] = p[k];
            a[(n + k) * m + i] = p[k];
        }
        weights_[i] = samples_[i].value;
    }
    // Sites on one line make the columns of P dependent, and two sites at the same place give
    // equal rows; both end as a singular matrix and false.
    return solve(a, weights_);
}

double MapInterpolation::spline(double x, double y) const {
    const std::size_t n = samples_.size();
    const double u = x / scale_;
    const double v = y / scale_;
    // The point must be scaled exactly as the sites were in solveSpline(), or the weights do not
    // apply to it.
    double f = weights_[n] + weights_[n + 1] * u + weights_[n + 2] * v;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = u - samples_[i].x / scale_;
        const double dy = v - samples_[i].y / scale_;
        f += weights_[i] * kernel(dx * dx + dy * dy);
    }
    return f;
}

double MapInterpolation::at(double x, double y) const {
    if (samples_.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const double f = isSpline() ? spline(x, y) : inverseDistance(samples_, x, y);
    // A spline can overshoot between sites: with values from 9.8 to 10.4, a computed 10.6 is
    // returned as 10.4.
    return std::clamp(f, low_, high_);
}

double MapInterpolation::inverseDistance(const std::vector<MapSample>& samples, double x,
                                         double y) {
    double weights = 0;
    double sum = 0;
    for (const MapSample& s : samples) {
        const double d2 = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
        // On a site the weight would be infinite, so its value is returned directly; of several
        // sites at one place the first in the list counts. Elsewhere, values 10 at 1 mm and 20 at
        // 2 mm weigh 1 and 0.25 and give 15 / 1.25 = 12.
        if (d2 == 0)
            return s.value;
        weights += 1 / d2;
        sum += s.value / d2;
    }
    return samples.empty() ? std::numeric_limits<double>::quiet_NaN() : sum / weights;
}

MapGrid MapInterpolation::grid(const SampleShape& shape, const std::vector<MapSample>& samples,
                               int cellsAcross) {
    MapGrid g;
    const bool disc = shape.kind == SampleShape::Kind::Disc;
    const double halfX = disc ? shape.diameter / 2 : shape.length / 2;
    const double halfY = disc ? shape.diameter / 2 : shape.width / 2;
    const int across = std::max(cellsAcross, 2);
    const double longer = std::max(halfX, halfY);
    // Intervals, not centres, are shared out in proportion, so the cells come out nearly square. A
    // 20 by 15 mm rectangle with cellsAcross 41 gets 41 columns and 30 + 1 = 31 rows, 0.5 mm apart
    // both ways.
    g.columns = std::max(2, int(std::lround((across - 1) * halfX / longer)) + 1);
    g.rows = std::max(2, int(std::lround((across - 1) * halfY / longer)) + 1);
    g.xMin = -halfX;
    g.xMax = halfX;
    g.yMin = -halfY;
    g.yMax = halfY;
    g.values.assign(std::size_t(g.columns * g.rows), std::numeric_limits<double>::quiet_NaN());
    const MapInterpolation surface(samples);
    for (int r = 0; r < g.rows; ++r) {
        const double y = centre(r, g.yMin, g.yMax, g.rows);
        for (int c = 0; c < g.columns; ++c) {
            const double x = centre(c, g.xMin, g.xMax, g.columns);
            if (shape.edgeDistance(x, y) >= 0)
                g.values[std::size_t(r * g.columns + c)] = surface.at(x, y);
        }
    }
    // Each site's cell shows the site; where sites share a cell the one
    // nearest its centre wins.
    std::vector<double> claimed(g.values.size(), std::numeric_limits<double>::infinity());
    for (const MapSample& s : samples) {
        const int c = g.columnOf(s.x);
        const int r = g.rowOf(s.y);
        const std::size_t i = std::size_t(r * g.columns + c);
        const double d = std::hypot(s.x - centre(c, g.xMin, g.xMax, g.columns),
                                    s.y - centre(r, g.yMin, g.yMax, g.rows));
        // The strict comparison keeps the earlier site on a tie. As claimed starts at infinity,
        // the first site in a cell takes it even where the cell's centre is outside the outline
        // and was left NaN.
        if (d < claimed[i]) {
            claimed[i] = d;
            g.values[i] = s.value;
        }
    }
    return g;
}

} // namespace views
