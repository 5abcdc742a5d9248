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

// Fills a sample's outline from scattered site values by inverse-distance
// weighting (Shepard, power 2): smooth between the sites, never beyond their
// minimum and maximum. The cell holding a site takes that site's value
// exactly, so the map reads at every site what was measured there.
class MapInterpolation {
public:
    // cellsAcross cell centres along the longer side of the sample (at least 2).
    static MapGrid grid(const SampleShape& shape, const std::vector<MapSample>& samples,
                        int cellsAcross);
    // The weighted value at one point; the site's own value on a site.
    static double at(const std::vector<MapSample>& samples, double x, double y);
};

} // namespace views
