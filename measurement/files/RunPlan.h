// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/SettingsKeys.h"

#include <QString>

// What one run is planned with, in the units its files state: the rows of a
// settings profile and of the settings record saved with the data, the run
// document's settings and the stored-run panel all show these values, through
// the one table of RunPlanFields. The window's controls hold some of them in
// other units (ProfileSettings); a run's own copy is RunSettings.
struct RunPlan {
    QString connectionType;        // "USB" or "Ethernet"
    long long range = 0;           // range number 1..5
    long long samplesPerPoint = 0; // readings averaged per point
    double probeSpacing = 0.0;     // mm
    double targetCurrent = 0.0;    // A
    double maxVoltage = 0.0;       // V
    double voltageIncrement = 0.0; // V
    long long repeats = 0;
    QString geometry;       // "Rectangular" or "Circular"
    double diameter = 0.0;  // mm, circles
    double longSide = 0.0;  // mm, rectangles
    double shortSide = 0.0; // mm, rectangles
    double thickness = 0.0; // m, 0 when not given

    bool circular() const { return geometry == QLatin1String(SettingsKeys::circular); }
};
