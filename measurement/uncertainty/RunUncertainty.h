// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/RunResult.h"
#include "measurement/uncertainty/InstrumentAccuracy.h"
#include "measurement/uncertainty/TemperatureCorrection.h"
#include "measurement/uncertainty/UncertaintyBudget.h"

#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <optional>

// The uncertainty budgets of a completed run's mean sheet resistance,
// resistivity and conductivity, at the sample's temperature and, when the run
// carries one, at the reference temperature. The components:
//
// - repeatability: s/sqrt(n) of the valid repeats (sample deviation, n - 1);
// - the current and voltage readings, from the instrument's accuracy on the
//   run's range (left out, with a note, when not entered);
// - the probe spacing, the sample's sides or diameter and the film thickness,
//   from their tolerances through the factors' sensitivity;
// - the factor model in "Published tables" mode: |published - exact| / sqrt 3;
// - the temperature and the coefficient alpha, for the corrected results.
class RunUncertainty {
public:
    // The geometric factor for a probe spacing and a sample's length, width
    // and diameter (mm). The default is the correction factor of the run's
    // geometry in its factor mode; a map site passes its site's factor.
    using GeometricFactor =
        std::function<double(double spacing, double length, double width, double diameter)>;

    // The run's budgets; none (empty()) without a valid repeat.
    static RunUncertainty compute(const RunResult& result,
                                  const std::optional<InstrumentAccuracy>& accuracy,
                                  GeometricFactor geometricFactor = {});

    static inline const QString accuracyNotEntered =
        QStringLiteral("instrument accuracy not entered");

    std::optional<UncertaintyBudget> sheet, resistivity, conductivity;
    // With a usable temperature correction: the results at the reference
    // temperature, with the temperature's and alpha's components.
    std::optional<TemperatureCorrection> temperature;
    std::optional<UncertaintyBudget> sheetAtReference, resistivityAtReference,
        conductivityAtReference;
    bool accuracyEntered = false;
    // What the budgets leave out, e.g. accuracyNotEntered.
    QStringList notes;

    bool empty() const { return !sheet; }

    // "at 23 °C (measured at 30.5 °C)": the label of a corrected result.
    QString referenceLabel() const;
    // "Expanded uncertainty (k = 2): ± 1.234 Ω/square", with the notes in
    // brackets after it: "... Ω/square (instrument accuracy not entered)".
    static QString expandedLine(const UncertaintyBudget& budget, const QStringList& notes = {});

    // The run document's "uncertainty" member; empty when empty().
    QJsonObject toJson() const;
    // The run document's "temperature_correction" member; empty without one.
    QJsonObject temperatureJson() const;
};
