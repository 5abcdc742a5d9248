// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/MeasurementOptions.h"

#include <QMetaType>
#include <QString>

// Every parameter of one run, as the measurement's setters store them. A run
// takes a copy when it starts and works on that copy only, so a setter called
// during a run changes the next run, never the one under way.
struct RunSettings {
    QString conntype;
    QString R740addr;
    QString smu = QStringLiteral("smu1");
    QString vsense = QStringLiteral("vsense1");
    // The range's instrument code, the unit the target is given in (A), the
    // current limit sent to the instrument (A) and that limit as the range names it.
    int range_ = 1;
    double i_unit = 0.001;
    double i_limit = 0.225;
    QString ilimitstr = QStringLiteral("200 mA");
    int osr = 5;           // oversampling code 1..9: 2^(6+osr) samples per point
    double spacing = 1.27; // probe spacing, mm
    double i_target = 0;   // in the range's unit, signed as entered
    double v_max = 10;     // V
    double v_inc = 0.01;   // V
    int repeats = 25;
    double thickness = 0; // m; 0: not given
    QString geometry = QStringLiteral("Rectangular");
    double diameter = 25; // mm
    double length = 20;   // mm, along the probe line
    double width = 15;    // mm
    bool save = false;    // save the records when the run completes
    // > 0: the geometric factor of a map site, found by the caller for the
    // probe's position on the sample; it replaces the factor of the sample's
    // centre that geometry and sizes give.
    double siteFactor = 0;
    // Factor mode, current reversal, temperature and tolerances.
    MeasurementOptions options;

    // The target in amperes with the sign the ramp drives: a negative maximum
    // voltage turns a positive target negative.
    double targetAmperes() const {
        const double amperes = i_target * i_unit;
        return v_max < 0 && amperes > 0 ? -amperes : amperes;
    }
};

Q_DECLARE_METATYPE(RunSettings)
