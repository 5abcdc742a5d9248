// SPDX-License-Identifier: MIT
#pragma once

// The outline of a sample for a map, in millimetres, centred on the origin:
// a disc of the given diameter, or a rectangle with its length along x and
// its width along y. The edges are insulating.
struct SampleShape {
    enum class Kind { Disc, Rectangle };
    Kind kind = Kind::Disc;
    double diameter = 100; // disc
    double length = 20;    // rectangle, along x
    double width = 15;     // rectangle, along y

    static SampleShape disc(double diameter);
    static SampleShape rectangle(double length, double width);

    // Distance from (x, y) to the nearest edge; negative outside the sample.
    double edgeDistance(double x, double y) const;
};
