// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/submodules/FactorMode.h"

#include <QString>
#include <optional>

// The two dimensionless multipliers of the sheet-resistance formula: the
// geometric correction for a sample of finite size and the correction for a
// layer that is not thin against the probe spacing. Pure functions; nothing is
// cached between calls.
namespace Correction {

// Where a factor came from. Table: a published table (through its spline).
// Formula: the closed formula of a disc, the normal path for circles.
// BeyondTable: a formula where the published tables do not reach (a thick film
// above t/s = 5, a rectangle outside its table). Rule: set to exactly 1 by a rule.
enum class Source { Table, Formula, BeyondTable, Rule };

// value: the factor. byRule: a rule set the factor to exactly 1 without a table
// or formula (rectangle more than 40 spacings wide, thickness below 0.4
// spacings); the saved settings record writes such a factor as the integer 1.
struct CorrectionValue {
    double value;
    bool byRule;
    Source source;
};

// separation, diameter, length, width in millimetres; geometry "Rectangular" or
// "Circular" (any other text gives NaN). diameter is used only for a circle,
// length (along the probe line) and width only for a rectangle. A sample whose
// outer probes lie off it (see geometryProblem) gives NaN. In Exact mode every
// factor is a formula (source Formula), none a table or a rule.
CorrectionValue factorDetailed(double separation, const QString& geometry, double diameter,
                               double length, double width,
                               FactorMode mode = FactorMode::Published);
double factor(double separation, const QString& geometry, double diameter, double length,
              double width, FactorMode mode = FactorMode::Published);

// spacing in millimetres, thickness in metres (callers skip a thickness of 0).
CorrectionValue thickFactorDetailed(double spacing, double thickness,
                                    FactorMode mode = FactorMode::Published);
double thickFactor(double spacing, double thickness, FactorMode mode = FactorMode::Published);

// The line that says a published factor stands apart from the physics by more
// than disagreementLimit (relative), e.g. "the published table gives 0.5601
// here; the method of images gives 0.5891 (−4.9 %); --factors exact uses it";
// which names the formula as beyondTableNote does, remedy is what the front end
// offers ("--factors exact uses it"). Nothing when they agree, when either is not
// usable, or when the published value is itself a formula or a rule.
inline constexpr double disagreementLimit = 0.001;
std::optional<QString> disagreementNote(const QString& which, const CorrectionValue& published,
                                        const CorrectionValue& exact, const QString& remedy);

// "table", "formula", "formula beyond the table", "rule".
QString sourceName(Source source);

// The message line for a factor computed beyond the published tables, e.g.
// "Correction factor 0.4187 computed by the method of images beyond the
// published table"; which is "Correction factor" or "Thickness correction
// factor". Nothing for a factor from a table, the disc formula or a rule.
std::optional<QString> beyondTableNote(const QString& which, const CorrectionValue& value);

// A warning saying what to change when the outer probes lie outside the sample:
// a rectangle shorter than 3 spacings along the probe line, a disc narrower
// than 3 spacings. Millimetres, as for factorDetailed; nothing when the probes
// fit or the geometry is unknown.
std::optional<QString> geometryProblem(double spacing, const QString& geometry, double diameter,
                                       double length, double width);

// A factor the sheet resistance may be computed with: finite and positive.
bool usable(double f);

} // namespace Correction
