// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/ProfileSettings.h"

namespace fpp::test {

// A quick ramp: 60 ohm between the outer probes, 0.1 V steps towards 5 mA,
// so four points (0, 0.1, 0.2, 0.3 V), then two repeats, on a 20 x 15 mm
// sample at 1.27 mm: settings every input check passes.
inline ProfileSettings quickRamp() {
    ProfileSettings s;
    s.connectionType = QStringLiteral("USB");
    s.rangeIndex = 0;
    s.rateIndex = 4;
    s.probeSpacing = 1.27;
    s.targetCurrent = 5;
    s.maxVoltage = 10;
    s.voltageIncrement = 0.1;
    s.repeats = 2;
    s.geometry = QStringLiteral("Rectangular");
    s.diameter = 25;
    s.longSide = 20;
    s.shortSide = 15;
    return s;
}

} // namespace fpp::test
