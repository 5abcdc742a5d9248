// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/MeasurementOptions.h"

#include <array>
#include <optional>

// Every measurement option once: the key of its row beside a profile, its
// fpp-measure option, its label in the window, its unit and the values it may
// take. The profile's rows, the command line and the Measurement Settings
// dialog all go through this table. Header-only, so the window's views can
// take it without the measurement library.
namespace MeasurementOptionFields {

enum class Kind {
    FactorMode,     // "published" | "exact"
    Switch,         // on or off
    Number,         // a number within [minimum, maximum]
    OptionalNumber, // a number, or none ("" in a profile row, an empty field)
};

struct Field {
    const char* key;       // profile row: "Reverse Current"
    const char* option;    // fpp-measure, without the dashes: "reverse"
    const char* valueName; // the usage's word for the value; nullptr for a switch
    const char* label;     // the window: "Reverse current"
    const char* unit;      // "%", "\u00B0C", "1/K", "K", "mm", "\u00B5m", "" for none
    Kind kind;
    double minimum = 0;
    double maximum = 0;
    int decimals = 0; // the window's field
    bool MeasurementOptions::*flag = nullptr;
    double MeasurementOptions::*number = nullptr;
    std::optional<double> MeasurementOptions::*optionalNumber = nullptr;
    // The group the window shows it in.
    const char* group = "";
};

inline constexpr char factorsGroup[] = "Correction factors";
inline constexpr char reversalGroup[] = "Current reversal";
inline constexpr char temperatureGroup[] = "Temperature";
inline constexpr char toleranceGroup[] = "Tolerances (\u00B1, for the uncertainty)";

using O = MeasurementOptions;

// clang-format off
inline const std::array<Field, 13> fields{{
    {"Correction Factors", "factors", "published|exact", "Correction factors", "", Kind::FactorMode,
     0, 0, 0, nullptr, nullptr, nullptr, factorsGroup},
    {"Reverse Current", "reverse", nullptr, "Reverse current", "", Kind::Switch,
     0, 0, 0, &O::reverseCurrent, nullptr, nullptr, reversalGroup},
    {"Reverse Limit (%)", "reverse-limit", "PCT", "Forward/reverse limit", "%", Kind::Number,
     0.01, 100, 2, nullptr, &O::reverseLimitPercent, nullptr, reversalGroup},
    {"Sample Temperature (C)", "temperature", "C", "Sample temperature", "\u00B0C", Kind::OptionalNumber,
     -200, 600, 2, nullptr, nullptr, &O::temperatureC, temperatureGroup},
    {"Temperature Coefficient (1/K)", "tcr", "PER_K", "Temperature coefficient \u03B1", "1/K", Kind::Number,
     -0.1, 0.1, 6, nullptr, &O::tcrPerKelvin, nullptr, temperatureGroup},
    {"Reference Temperature (C)", "reference-temperature", "C", "Reference temperature", "\u00B0C", Kind::Number,
     -200, 600, 2, nullptr, &O::referenceTemperatureC, nullptr, temperatureGroup},
    {"Temperature Uncertainty (K)", "temperature-uncertainty", "K", "Temperature uncertainty u(T)", "K", Kind::Number,
     0, 100, 2, nullptr, &O::temperatureUncertaintyK, nullptr, temperatureGroup},
    {"Temperature Coefficient Uncertainty (1/K)", "tcr-uncertainty", "PER_K", "Coefficient uncertainty u(\u03B1)", "1/K", Kind::Number,
     0, 0.1, 6, nullptr, &O::tcrUncertaintyPerKelvin, nullptr, temperatureGroup},
    {"Probe Spacing Tolerance (mm)", "spacing-tolerance", "MM", "Probe spacing", "mm", Kind::Number,
     0, 1, 4, nullptr, &O::spacingToleranceMm, nullptr, toleranceGroup},
    {"Long Side Tolerance (mm)", "length-tolerance", "MM", "Long side", "mm", Kind::Number,
     0, 100, 3, nullptr, &O::lengthToleranceMm, nullptr, toleranceGroup},
    {"Short Side Tolerance (mm)", "width-tolerance", "MM", "Short side", "mm", Kind::Number,
     0, 100, 3, nullptr, &O::widthToleranceMm, nullptr, toleranceGroup},
    {"Diameter Tolerance (mm)", "diameter-tolerance", "MM", "Diameter", "mm", Kind::Number,
     0, 100, 3, nullptr, &O::diameterToleranceMm, nullptr, toleranceGroup},
    {"Thickness Tolerance (um)", "thickness-tolerance", "UM", "Thickness", "\u00B5m", Kind::Number,
     0, 10000, 4, nullptr, &O::thicknessToleranceUm, nullptr, toleranceGroup},
}};
// clang-format on

// Whether the field holds its default in options.
inline bool atDefault(const Field& field, const MeasurementOptions& options) {
    static const MeasurementOptions defaults;
    switch (field.kind) {
    case Kind::FactorMode:
        return options.factorMode == defaults.factorMode;
    case Kind::Switch:
        return options.*field.flag == defaults.*field.flag;
    case Kind::Number:
        return options.*field.number == defaults.*field.number;
    case Kind::OptionalNumber:
        return options.*field.optionalNumber == defaults.*field.optionalNumber;
    }
    return true;
}

} // namespace MeasurementOptionFields
