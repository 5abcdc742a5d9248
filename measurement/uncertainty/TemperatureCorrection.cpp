// SPDX-License-Identifier: MIT
#include "measurement/uncertainty/TemperatureCorrection.h"

#include <cmath>

// Rescales a measured result from the sample's temperature to the reference one, using the
// temperatures and the coefficient in the run's options. Both conversions and both derivatives go
// through divisor() and test nothing themselves, so usable() must be asked first. With a
// coefficient of 0.004, 30 °C and a reference of 25 °C the divisor is 1.02: a resistance of 102
// becomes 100, a conductivity of 100 becomes 102.
std::optional<TemperatureCorrection> TemperatureCorrection::of(const MeasurementOptions& options) {
    if (!options.temperatureC)
        return std::nullopt;
    return TemperatureCorrection(*options.temperatureC, options.tcrPerKelvin,
                                 options.referenceTemperatureC);
}

TemperatureCorrection::TemperatureCorrection(double temperatureC, double tcrPerKelvin,
                                             double referenceTemperatureC)
    : temperatureC_(temperatureC), tcrPerKelvin_(tcrPerKelvin),
      referenceTemperatureC_(referenceTemperatureC) {}

double TemperatureCorrection::divisor() const {
    return 1.0 + tcrPerKelvin_ * (temperatureC_ - referenceTemperatureC_);
}

bool TemperatureCorrection::usable() const {
    const double d = divisor();
    return std::isfinite(d) && d > 0.0;
}

double TemperatureCorrection::toReference(double atTemperature) const {
    return atTemperature / divisor();
}

double TemperatureCorrection::conductivityToReference(double atTemperature) const {
    return atTemperature * divisor();
}

double TemperatureCorrection::sensitivityToTemperature(double atTemperature) const {
    const double d = divisor();
    // The quotient rule on R / d: with R = 102, alpha = 0.004 and d = 1.02 the slope is about
    // -0.39 per °C.
    return -atTemperature * tcrPerKelvin_ / (d * d);
}

double TemperatureCorrection::sensitivityToCoefficient(double atTemperature) const {
    const double d = divisor();
    return -atTemperature * (temperatureC_ - referenceTemperatureC_) / (d * d);
}
