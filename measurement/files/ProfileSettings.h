// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/MeasurementOptions.h"

#include <QString>

// The values of a settings profile exactly as the window's controls hold them
// (not as the file stores them: the target current is in the range's input
// unit and the thickness in micrometres).
struct ProfileSettings {
    QString connectionType;        // "USB" or "Ethernet"
    int smuIndex = 0;              // 0 = SMU 1, 1 = SMU 2
    int vsenseIndex = 0;           // 0 = Vsense 1, 1 = Vsense 2
    int rangeIndex = 0;            // 0..4, range number - 1
    int rateIndex = 0;             // 0..8, samples per point = 2^(rateIndex + 7)
    double probeSpacing = 0.0;     // mm
    double targetCurrent = 0.0;    // mA for range indexes 0 and 1, uA for 2..4
    double maxVoltage = 0.0;       // V
    double voltageIncrement = 0.0; // V
    int repeats = 0;
    QString geometry;         // "Rectangular" or "Circular"
    double diameter = 0.0;    // mm
    double longSide = 0.0;    // mm
    double shortSide = 0.0;   // mm
    double thicknessUm = 0.0; // um, 0 = not given
    QString directory;
    // Kept beside the profile's rows, never among them (see SettingsProfile).
    MeasurementOptions options;
};

// The fields a profile load sets, named after the controls they go to.
enum class ProfileField {
    ConnectionType,
    SmuIndex,
    VsenseIndex,
    RangeIndex, // the window then resets the target-current field for the range
    RateIndex,
    ProbeSpacing,
    TargetCurrent,
    MaxVoltage,
    VoltageIncrement,
    Repeats,
    Geometry, // the window then switches the size fields for the geometry
    Diameter,
    LongSide,
    ShortSide,
    ThicknessUm,
    Directory,
};
