// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/SampleShape.h"

#include <vector>

namespace views {

// A measured value at a place on the sample, in millimetres.
struct MapSample {
    double x = 0;
    double y = 0;
    double value = 0;
};

// Values on a regular grid of cell centres covering the sample's bounding
// box; the first and last centres lie on the box's edges. Cells whose centre
// lies outside the outline are NaN.
struct MapGrid {
    int columns = 0; // along x
    int rows = 0;    // along y
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::vector<double> values; // row by row from yMin, columns from xMin

    double at(int column, int row) const { return values[std::size_t(row * columns + column)]; }
    // The cell whose centre is nearest to (x, y), as a colour map picks it.
    int columnOf(double x) const;
    int rowOf(double y) const;
};

// A surface through scattered site values: a thin-plate spline (the
// smoothest surface through the sites; a plane is reproduced exactly), or,
// where the sites cannot carry one (fewer than three, all on a line, or very
// many), inverse-distance weighting (Shepard, power 2). Either passes through
// every site; values are kept within the sites' minimum and maximum, so the
// map never shows a sheet resistance beyond what was measured.
class MapInterpolation {
public:
    // Above this many sites the spline's dense solve is left out.
    static constexpr std::size_t largestSpline = 500;

    explicit MapInterpolation(std::vector<MapSample> samples);

    bool isSpline() const { return !weights_.empty(); }
    double at(double x, double y) const;

    // Inverse-distance weighting alone; the site's own value on a site.
    static double inverseDistance(const std::vector<MapSample>& samples, double x, double y);

    // The surface over the outline, cellsAcross cell centres along the
    // longer side (at least 2). The cell holding a site takes that site's
    // value exactly, so the map reads at every site what was measured there.
    static MapGrid grid(const SampleShape& shape, const std::vector<MapSample>& samples,
                        int cellsAcross);

private:
    bool solveSpline();
    double spline(double x, double y) const;

    std::vector<MapSample> samples_;
    double low_ = 0;
    double high_ = 0;
    double scale_ = 1;            // coordinates are divided by this for the solve
    std::vector<double> weights_; // one per site, then a0, ax, ay
};

} // namespace views
