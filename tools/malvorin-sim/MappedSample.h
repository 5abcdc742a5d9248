// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

namespace malvorin::sim {

// A finite sample whose sheet resistance varies over it, under a probe that
// is moved between sites. The probe's position comes from a small text file
// ("x y [direction]", millimetres and degrees from the sample's centre),
// written by whatever moves the probe; it is read again whenever it changes.
//
// The voltage between the inner probes is that of the two point currents in
// a sheet with insulating edges, found by the method of images: for a disc
// the image of a point at distance r from the centre lies at R^2/r on the
// same ray; for a rectangle the images repeat with periods 2L and 2W. The sum
// over the images along the length is done in closed form, the one across
// the width term by term. The sheet resistance is the profile's value at the
// probe's centre.
class MappedSample {
public:
    struct Settings {
        bool disc = true;
        double diameter = 100; // mm
        double length = 20;    // mm, along x
        double width = 15;     // mm, along y
        double spacing = 1.27; // mm
        double centreSheetResistance = 100;
        // Percent above the centre value at the edge, growing as r^2.
        double radialGradient = 0;
        // Percent above the centre value at the +x edge, linear in x.
        double linearGradient = 0;
        QString positionFile;
    };

    explicit MappedSample(const Settings& settings);

    // Inner voltage per ampere of outer current at the probe's present
    // position (ohms), before any further correction factor.
    double transferResistance();

    double sheetResistanceAt(double x, double y) const;
    // The inner voltage per unit current in units of Rs / (2 pi).
    double potentialDifference(double x, double y, double direction) const;

private:
    void readPosition();

    Settings settings_;
    double x_ = 0, y_ = 0, direction_ = 0;
    QDateTime seen_;
    qint64 seenSize_ = -1;
};

} // namespace malvorin::sim
