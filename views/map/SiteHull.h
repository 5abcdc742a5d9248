// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

namespace views {

// The convex hull of measured sites: where a map's surface is interpolated
// between sites rather than extrapolated beyond them.
class SiteHull {
public:
    struct Point {
        double x;
        double y;
    };

    explicit SiteHull(std::vector<Point> points);

    // Corners counter-clockwise; fewer than three when the sites enclose no area.
    const std::vector<Point>& corners() const { return corners_; }
    bool hasArea() const { return corners_.size() >= 3; }
    // Inside or on the hull (within `tolerance` of it, in the points' units).
    bool contains(double x, double y, double tolerance = 0) const;

private:
    std::vector<Point> corners_;
};

} // namespace views
