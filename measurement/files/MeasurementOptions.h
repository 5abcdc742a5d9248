// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/submodules/FactorMode.h"

#include <optional>

// The measurement's choices beyond the instrument settings of a profile: which
// correction factors, whether each repeat also reverses the current, the
// sample's temperature, and the tolerances the uncertainty budget takes. With
// every member at its default a run is exactly the run of a profile without
// them; a profile keeps only the members not at their default.
struct MeasurementOptions {
    Correction::FactorMode factorMode = Correction::FactorMode::Published;

    // Each repeat measures at +V and at -V against its own 0 V reference; the
    // two directions' sheet resistances may differ by reverseLimitPercent
    // before the run warns.
    bool reverseCurrent = false;
    double reverseLimitPercent = 1.0;

    // The sample's temperature during the run, deg C; none: no correction. The
    // result is also given at referenceTemperatureC through the temperature
    // coefficient of resistance alpha (1/K): Rs(Tref) = Rs(T) / (1 + alpha (T - Tref)).
    std::optional<double> temperatureC;
    double tcrPerKelvin = 0.0;
    double referenceTemperatureC = 23.0;
    // Standard uncertainties of the temperature (K) and of alpha (1/K).
    double temperatureUncertaintyK = 0.0;
    double tcrUncertaintyPerKelvin = 0.0;

    // Tolerances, +- half-widths (a rectangular distribution: u = a / sqrt 3).
    double spacingToleranceMm = 0.0;
    double lengthToleranceMm = 0.0;
    double widthToleranceMm = 0.0;
    double diameterToleranceMm = 0.0;
    double thicknessToleranceUm = 0.0;

    bool operator==(const MeasurementOptions&) const = default;
};
