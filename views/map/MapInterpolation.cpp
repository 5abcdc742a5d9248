// SPDX-License-Identifier: MIT
#include "views/map/MapInterpolation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace views {

namespace {

int nearestIndex(double v, double lo, double hi, int n) {
    const int i = int(std::lround((v - lo) / (hi - lo) * (n - 1)));
    return std::clamp(i, 0, n - 1);
}

double centre(int i, double lo, double hi, int n) {
    return lo + (hi - lo) * i / (n - 1);
}

} // namespace

int MapGrid::columnOf(double x) const {
    return nearestIndex(x, xMin, xMax, columns);
}

int MapGrid::rowOf(double y) const {
    return nearestIndex(y, yMin, yMax, rows);
}

double MapInterpolation::at(const std::vector<MapSample>& samples, double x, double y) {
    double weights = 0;
    double sum = 0;
    for (const MapSample& s : samples) {
        const double d2 = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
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
    g.columns = std::max(2, int(std::lround((across - 1) * halfX / longer)) + 1);
    g.rows = std::max(2, int(std::lround((across - 1) * halfY / longer)) + 1);
    g.xMin = -halfX;
    g.xMax = halfX;
    g.yMin = -halfY;
    g.yMax = halfY;
    g.values.assign(std::size_t(g.columns * g.rows), std::numeric_limits<double>::quiet_NaN());
    for (int r = 0; r < g.rows; ++r) {
        const double y = centre(r, g.yMin, g.yMax, g.rows);
        for (int c = 0; c < g.columns; ++c) {
            const double x = centre(c, g.xMin, g.xMax, g.columns);
            if (shape.edgeDistance(x, y) >= 0)
                g.values[std::size_t(r * g.columns + c)] = at(samples, x, y);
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
        if (d < claimed[i]) {
            claimed[i] = d;
            g.values[i] = s.value;
        }
    }
    return g;
}

} // namespace views
