// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"

namespace fpp::test {

// 100 * (1 + 0.05 (r / 50 mm)^2) ohms per square: a 100 mm wafer that is 5 %
// higher at its edge than at its centre.
double radialProfile(double x, double y);

// The 9-site map of a 100 mm wafer (5 mm edge exclusion, 1.27 mm probes),
// every site measured at the profile's value with a 0.1 % deviation.
MapSession measuredRadialWafer();
MapSession pendingRadialWafer();

} // namespace fpp::test
