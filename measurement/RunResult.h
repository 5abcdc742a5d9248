// SPDX-License-Identifier: MIT
#pragma once

#include "malvorin/SerialNumber.h"
#include "measurement/RunSettings.h"
#include "measurement/submodules/Correction.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <cmath>
#include <optional>

// How a run ended. Completed: it measured and handed out its result.
// Refused: it ended with a warning the user can act on (a ramp that cannot
// give a measurement, an unusable correction factor). Stopped: the user asked
// it to stop. Failed: the instrument could not be reached or was lost, no
// repeat gave a valid reading, or an unexpected error ended it.
enum class RunOutcome { Completed, Refused, Stopped, Failed };

// A correction factor as the run used it; byRule: a rule, not a table or
// formula, set it to one (the settings record then writes the integer 1).
struct RunFactor {
    double value = 1;
    bool byRule = false;
    Correction::Source source = Correction::Source::Rule;
};

// Everything one run produced, handed out once when it has ended.
struct RunResult {
    RunOutcome outcome = RunOutcome::Failed;
    // The warning the run ended with, "Measurement stopped by user", or
    // "Measurement complete".
    QString message;
    RunSettings settings;
    // The target current in amperes, with the sign the ramp drove.
    double targetCurrent = 0;

    // The ramp: applied outer voltage, measured outer current, inner voltage.
    QVector<double> smuV, smuI, vsenseV;
    // One entry per repeat whose exchange succeeded: current and voltage
    // differences and the sheet resistance (NaN or infinite when not valid).
    QVector<double> repeatI, repeatV, sheetResistances;
    // Repeats that gave a finite sheet resistance.
    int validRepeats = 0;
    // A failed run whose instrument could not be reached or was lost (the
    // link, not the sample): a map stops there instead of going on.
    bool instrumentLost = false;

    RunFactor factor;
    RunFactor thicknessFactor{1, true, Correction::Source::Rule};
    // Both modes' factors, whichever the run used (settings.options.factorMode):
    // the published tables' and the physics'. A map site's factor is the
    // physics in both; without a thickness both thickness factors are 1.
    double publishedFactor = std::nan("");
    double exactFactor = std::nan("");
    double publishedThicknessFactor = 1;
    double exactThicknessFactor = 1;

    // With settings.options.reverseCurrent: per repeat in repeatI/repeatV
    // order, the sheet resistance at +V and at -V alone (the repeat's own
    // value comes from the half-differences). directionsDisagree: the two
    // directions of the mean differ by more than the options' limit.
    QVector<double> forwardSheetResistances, reverseSheetResistances;
    bool directionsDisagree = false;

    QDateTime started, ended;
    // What the instrument answered to "product id", and its serial number,
    // where the run got that far.
    QString model;
    std::optional<malvorin::SerialNumber> serialNumber;

    // The finite sheet resistances, in repeat order.
    QVector<double> validSheetResistances() const {
        QVector<double> valid;
        for (double rs : sheetResistances)
            if (std::isfinite(rs))
                valid.append(rs);
        return valid;
    }
};

Q_DECLARE_METATYPE(RunResult)
