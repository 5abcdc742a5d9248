// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// One input quantity of an uncertainty budget: its value and standard
// uncertainty u(x) in its own unit, and the sensitivity coefficient
// c = dy/dx of the result y to it. Its contribution |c| u(x) is in the
// result's unit; share is contribution^2 / u_c(y)^2 (0..1), filled in when the
// budget is combined.
struct UncertaintyComponent {
    QString name;
    QString unit; // of value and standardUncertainty
    double value = 0;
    double standardUncertainty = 0;
    double sensitivity = 0;
    // How the standard uncertainty was found, e.g. "s/sqrt(n), n = 25" or
    // "rectangular, +-0.01 mm".
    QString basis;
    double share = 0;

    double contribution() const;
};
