// SPDX-License-Identifier: MIT
#include "measurement/map/SampleShape.h"

#include <algorithm>
#include <cmath>

// Builds discs and rectangles centred on the origin and measures how far inside the edge a point
// lies.
SampleShape SampleShape::disc(double diameter) {
    SampleShape s;
    s.kind = Kind::Disc;
    s.diameter = diameter;
    return s;
}

SampleShape SampleShape::rectangle(double length, double width) {
    SampleShape s;
    s.kind = Kind::Rectangle;
    s.length = length;
    s.width = width;
    return s;
}

// Zero on the edge and negative outside: on a 100 mm disc, (48, 0) gives 2 and (51, 0) gives -1.
double SampleShape::edgeDistance(double x, double y) const {
    if (kind == Kind::Disc)
        return diameter / 2 - std::hypot(x, y);
    return std::min(length / 2 - std::fabs(x), width / 2 - std::fabs(y));
}
