// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The two dimensionless multipliers of the sheet-resistance formula: the
// geometric correction for a sample of finite size and the correction for a
// layer that is not thin against the probe spacing. Pure functions; nothing is
// cached between calls.
namespace Correction {

// value: the factor. byRule: a rule set the factor to exactly 1 without a table
// or formula (rectangle more than 40 spacings wide, thickness below 0.4
// spacings); the saved settings record writes such a factor as the integer 1.
struct CorrectionValue {
    double value;
    bool byRule;
};

// separation, diameter, length, width in millimetres; geometry "Rectangular" or
// "Circular" (any other text gives NaN). diameter is used only for a circle,
// length and width only for a rectangle.
CorrectionValue factorDetailed(double separation, const QString& geometry, double diameter,
                               double length, double width);
double factor(double separation, const QString& geometry, double diameter, double length,
              double width);

// spacing in millimetres, thickness in metres (callers skip a thickness of 0).
CorrectionValue thickFactorDetailed(double spacing, double thickness);
double thickFactor(double spacing, double thickness);

} // namespace Correction
