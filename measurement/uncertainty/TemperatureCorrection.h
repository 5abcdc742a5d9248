// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/MeasurementOptions.h"

#include <optional>

// A result measured at the sample's temperature T, given at the reference
// temperature through the linear temperature coefficient of resistance alpha:
// R(Tref) = R(T) / (1 + alpha (T - Tref)). Sheet resistance and resistivity
// are divided by that divisor, conductivity multiplied by it.
class TemperatureCorrection {
public:
    // Nothing when the options carry no temperature: no correction at all.
    static std::optional<TemperatureCorrection> of(const MeasurementOptions& options);

    TemperatureCorrection(double temperatureC, double tcrPerKelvin, double referenceTemperatureC);

    double temperatureC() const { return temperatureC_; }
    double tcrPerKelvin() const { return tcrPerKelvin_; }
    double referenceTemperatureC() const { return referenceTemperatureC_; }

    // 1 + alpha (T - Tref); not positive for a coefficient that would turn the
    // resistance negative, and then nothing is corrected (usable() is false).
    double divisor() const;
    bool usable() const;

    // A resistance (or resistivity) at T, given at Tref.
    double toReference(double atTemperature) const;
    // A conductivity at T, given at Tref.
    double conductivityToReference(double atTemperature) const;

    // The partial derivatives of R(Tref) with respect to T and to alpha, for a
    // resistance R(T) measured at T: -R alpha / d^2 and -R (T - Tref) / d^2.
    double sensitivityToTemperature(double atTemperature) const;
    double sensitivityToCoefficient(double atTemperature) const;

private:
    double temperatureC_;
    double tcrPerKelvin_;
    double referenceTemperatureC_;
};
