// SPDX-License-Identifier: MIT
#pragma once

// The row keys shared by settings profiles and the settings record saved with
// measurement data. Readers go by row position; the keys are for people.
namespace SettingsKeys {

inline constexpr char connectionType[] = "Connection Type";
inline constexpr char range[] = "Range";
inline constexpr char samplePerPoint[] = "Sample per Point";
inline constexpr char probeSpacing[] = "Probe Spacing (mm)";
inline constexpr char targetCurrent[] = "Target Current (A)";
inline constexpr char maximumVoltage[] = "Maximum Voltage (V)";
inline constexpr char voltageIncrement[] = "Voltage Increment (V)";
inline constexpr char repeats[] = "Repeats";
inline constexpr char geometry[] = "Geometry";
inline constexpr char diameter[] = "Diameter (mm)";
inline constexpr char longSide[] = "Long Side (mm)";
inline constexpr char shortSide[] = "Short Side (mm)";
inline constexpr char thickness[] = "Thickness (m)";
inline constexpr char directory[] = "Directory";
inline constexpr char correctionFactor[] = "Correction Factor";
inline constexpr char thicknessCorrectionFactor[] = "Thickness Correction Factor";

inline constexpr char usb[] = "USB";
inline constexpr char ethernet[] = "Ethernet";
inline constexpr char rectangular[] = "Rectangular";
inline constexpr char circular[] = "Circular";

} // namespace SettingsKeys
