// SPDX-License-Identifier: MIT
#include "views/map/SiteHull.h"

#include <algorithm>
#include <cmath>

namespace views {

namespace {

double cross(const SiteHull::Point& o, const SiteHull::Point& a, const SiteHull::Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

} // namespace

// Andrew's monotone chain: the lower, then the upper chain of the points
// sorted by x; collinear points are left out.
SiteHull::SiteHull(std::vector<Point> points) {
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    points.erase(
        std::unique(points.begin(), points.end(),
                    [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }),
        points.end());
    if (points.size() < 3) {
        corners_ = points;
        return;
    }
    std::vector<Point> hull(2 * points.size());
    std::size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    corners_ = hull;
}

bool SiteHull::contains(double x, double y, double tolerance) const {
    if (!hasArea())
        return false;
    const Point p{x, y};
    for (std::size_t i = 0; i < corners_.size(); ++i) {
        const Point& a = corners_[i];
        const Point& b = corners_[(i + 1) % corners_.size()];
        const double edge = std::hypot(b.x - a.x, b.y - a.y);
        // Signed distance to the left of the edge a -> b.
        if (cross(a, b, p) / edge < -tolerance)
            return false;
    }
    return true;
}

} // namespace views
