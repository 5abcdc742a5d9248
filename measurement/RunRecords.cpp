// SPDX-License-Identifier: MIT
#include "RunRecords.h"

#include "measurement/InputLimits.h"
#include "measurement/files/RunPlanFields.h"
#include "measurement/files/SettingsKeys.h"

namespace {

// Turns a SettingsKeys name into a cell's text. fromLatin1 maps each byte to one character, so the
// names have to stay within Latin-1.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// One header row, then one row per applied voltage. smuV sets the row count; value(i) gives 0
// where a current or inner voltage is absent instead of reading past the end.
Table ivRecord(const RunResult& r) {
    Table iv;
    iv.push_back({QStringLiteral("Applied outer voltage (V)"),
                  QStringLiteral("Measured outer current (A)"),
                  QStringLiteral("Measured inner voltage (V)")});
    for (int i = 0; i < r.smuV.size(); ++i)
        iv.push_back({r.smuV[i], r.smuI.value(i), r.vsenseV.value(i)});
    return iv;
}

// Repeats without a valid reading stay in the table with their NaN or infinite value, so rows
// match the run's repeats one for one. Header and rows must use the same thickness test, or the
// column counts would differ.
Table resultsRecord(const RunResult& r) {
    Table results;
    const double thickness = r.settings.thickness;
    const bool withThickness = thickness != 0;
    if (withThickness)
        results.push_back({QStringLiteral("Applied outer current (A)"),
                           QStringLiteral("Measured inner voltage (V)"),
                           QStringLiteral("Sheet resistance (Ohms/square)"),
                           QStringLiteral("Resistivity (Ohm.m)"),
                           QStringLiteral("Conductivity (S/m)")});
    else
        results.push_back({QStringLiteral("Applied outer current (A)"),
                           QStringLiteral("Measured inner voltage (V)"),
                           QStringLiteral("Sheet resistance (Ohms per square)")});
    for (int j = 0; j < r.sheetResistances.size(); ++j) {
        const double rs = r.sheetResistances[j];
        Row row{r.repeatI.value(j), r.repeatV.value(j), rs};
        if (withThickness) {
            // Thickness is in metres: 100 ohms per square at 5e-7 m gives 5e-5 Ohm.m, and the next
            // column 20000 S/m.
            const double rho = rs * thickness;
            row.push_back(rho);
            row.push_back(1 / rho);
        }
        results.push_back(std::move(row));
    }
    return results;
}

// A factor a rule set is written as the integer 1.
Cell factorCell(const RunFactor& f) {
    // The long long makes the cell an integer; f.value would make it a double even when it equals
    // 1.
    if (f.byRule)
        return 1LL;
    return f.value;
}

// The plan's rows come first and the two factors follow.
Table settingsRecord(const RunResult& r) {
    Table settings = RunPlanFields::rows(RunRecords::planOf(r));
    settings.push_back({key(SettingsKeys::correctionFactor), factorCell(r.factor)});
    // A copy, so the rule flag set for a missing thickness changes the record only, not the
    // result.
    RunFactor thick = r.thicknessFactor;
    thick.byRule = thick.byRule || r.settings.thickness == 0;
    settings.push_back({key(SettingsKeys::thicknessCorrectionFactor), factorCell(thick)});
    return settings;
}

} // namespace

RunRecords RunRecords::build(const RunResult& result) {
    return {ivRecord(result), resultsRecord(result), settingsRecord(result)};
}

RunPlan RunRecords::planOf(const RunResult& r) {
    const RunSettings& s = r.settings;
    RunPlan plan;
    plan.connectionType = s.conntype;
    plan.range = s.range_;
    plan.samplesPerPoint = InputLimits::samplesPerCode(s.osr);
    plan.probeSpacing = s.spacing;
    // Taken from the result, which holds signed amperes; s.i_target is still in the range's unit.
    plan.targetCurrent = r.targetCurrent;
    plan.maxVoltage = s.v_max;
    plan.voltageIncrement = s.v_inc;
    plan.repeats = s.repeats;
    plan.geometry = s.geometry;
    plan.diameter = s.diameter;
    plan.longSide = s.length;
    plan.shortSide = s.width;
    plan.thickness = s.thickness;
    return plan;
}
