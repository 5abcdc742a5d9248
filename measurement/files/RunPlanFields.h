// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/RunPlan.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/files/Table.h"

#include <array>

// Every field of a run plan once, in the order of a settings profile's rows
// and of the settings record saved with the data: its row key, its label in
// the window and its unit. The profile's rows, the settings record and the
// stored-run panel go through this table. Header-only, so the window's views
// can take it without the measurement library.
namespace RunPlanFields {

// Which samples have the field: the sizes follow the geometry.
enum class Shape { Any, Rectangular, Circular };

struct Field {
    const char* key;   // the row: "Probe Spacing (mm)"
    const char* label; // the window: "Probe spacing"
    const char* unit;  // "mm", "A", "V", "m", "" for none
    Shape shape;
    // Exactly one of these names the value; its type is the cell's.
    QString RunPlan::*text = nullptr;
    long long RunPlan::*whole = nullptr;
    double RunPlan::*number = nullptr;
};

using P = RunPlan;
namespace K = SettingsKeys;

// clang-format off
inline const std::array<Field, 13> fields{{
    {K::connectionType,   "Connection",        "",   Shape::Any,         &P::connectionType, nullptr, nullptr},
    {K::range,            "Current range",     "",   Shape::Any,         nullptr, &P::range, nullptr},
    {K::samplePerPoint,   "Samples per point", "",   Shape::Any,         nullptr, &P::samplesPerPoint, nullptr},
    {K::probeSpacing,     "Probe spacing",     "mm", Shape::Any,         nullptr, nullptr, &P::probeSpacing},
    {K::targetCurrent,    "Target current",    "A",  Shape::Any,         nullptr, nullptr, &P::targetCurrent},
    {K::maximumVoltage,   "Maximum voltage",   "V",  Shape::Any,         nullptr, nullptr, &P::maxVoltage},
    {K::voltageIncrement, "Voltage increment", "V",  Shape::Any,         nullptr, nullptr, &P::voltageIncrement},
    {K::repeats,          "Repeats",           "",   Shape::Any,         nullptr, &P::repeats, nullptr},
    {K::geometry,         "Sample shape",      "",   Shape::Any,         &P::geometry, nullptr, nullptr},
    {K::diameter,         "Diameter",          "mm", Shape::Circular,    nullptr, nullptr, &P::diameter},
    {K::longSide,         "Long side",         "mm", Shape::Rectangular, nullptr, nullptr, &P::longSide},
    {K::shortSide,        "Short side",        "mm", Shape::Rectangular, nullptr, nullptr, &P::shortSide},
    {K::thickness,        "Thickness",         "m",  Shape::Any,         nullptr, nullptr, &P::thickness},
}};
// clang-format on

// Whether the plan's sample has the field.
inline bool applies(const Field& field, const RunPlan& plan) {
    switch (field.shape) {
    case Shape::Any:
        return true;
    case Shape::Circular:
        return plan.circular();
    case Shape::Rectangular:
        return !plan.circular();
    }
    return true;
}

// The field's value as its row's cell.
inline Cell cell(const Field& field, const RunPlan& plan) {
    if (field.text)
        return plan.*field.text;
    if (field.whole)
        return plan.*field.whole;
    return plan.*field.number;
}

// The plan's rows, key and value, for the fields its sample has.
inline Table rows(const RunPlan& plan) {
    Table out;
    for (const Field& field : fields)
        if (applies(field, plan))
            out.push_back(Row{QString::fromLatin1(field.key), cell(field, plan)});
    return out;
}

// The field whose row has this key; nullptr when none has.
inline const Field* byKey(const QString& key) {
    for (const Field& field : fields)
        if (key == QLatin1String(field.key))
            return &field;
    return nullptr;
}

} // namespace RunPlanFields
