// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

// The six result-field texts of a measurement, computed from its sheet
// resistances (ohms per square) and the film thickness (metres, 0 when not
// given): mean and population standard deviation of sheet resistance,
// resistivity and conductivity, each SI-formatted with its unit.
class ResultFigures {
public:
    static ResultFigures compute(const std::vector<double>& sheetResistances, double thickness);

    // Divisor n; an empty list gives NaN.
    static double mean(const std::vector<double>& values);
    static double populationStdDev(const std::vector<double>& values);

    QString sheetResult = emptySheetResult;
    QString sheetStand = emptySheetStand;
    QString resistResult = emptyResistResult;
    QString resistStand = emptyResistStand;
    QString conductResult = emptyConductResult;
    QString conductStand = emptyConductStand;

    // A thickness was given, so resistivity (and maybe conductivity) was computed.
    bool resistivityComputed = false;
    // A thickness was given but every resistivity was 0: no conductivity; the
    // window shows conductivityWarning and logs conductivityLogLine in red.
    bool conductivityMissing = false;

    // Ω is U+03A9 and ± U+00B1 in the fields.
    static inline const QString emptySheetResult = QStringLiteral("- \u03A9/square");
    static inline const QString emptySheetStand = QStringLiteral("\u00B1 - \u03A9/square");
    static inline const QString emptyResistResult = QStringLiteral("- \u03A9.m");
    static inline const QString emptyResistStand = QStringLiteral("\u00B1 - \u03A9.m");
    static inline const QString emptyConductResult = QStringLiteral("- S/m");
    static inline const QString emptyConductStand = QStringLiteral("\u00B1 - S/m");

    // The warning writes the ohm sign U+2126, unlike the fields.
    static inline const QString conductivityWarning =
        QStringLiteral("Could not calculate conductivity as resistiviy is 0 \u2126m");
    static inline const QString conductivityLogLine = QStringLiteral(
        "Could not calculate conductivity as resistiviy is 0 \u2126m. This may be because your "
        "sample is too conductive for a change in voltage to to be measured, or something is "
        "causing a short between the inner probes.");
};
