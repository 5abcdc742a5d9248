// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVector>

// A repeat measured at the measurement voltage +V and at -V against one 0 V
// reference, and what the run makes of it. The repeat's own current and
// voltage are the half-differences (I+ - I-)/2 and (V+ - V-)/2: an offset that
// does not reverse with the current (a thermoelectric EMF, a voltmeter
// offset) cancels there, and the files keep their one current and one voltage
// per repeat. Each direction alone, against the reference, gives that
// direction's sheet resistance; where they disagree the probe contacts do not
// behave the same both ways.
class CurrentReversal {
public:
    struct Readings {
        double i0 = 0, v0 = 0;             // at 0 V
        double iForward = 0, vForward = 0; // at +V
        double iReverse = 0, vReverse = 0; // at -V
    };

    struct Repeat {
        double deltaI = 0, deltaV = 0; // the half-differences
        double sheetResistance = 0;    // from the half-differences
        double forwardSheetResistance = 0, reverseSheetResistance = 0;
    };

    // factors: the geometric times the thickness correction.
    static Repeat evaluate(const Readings& r, double factors);

    // |factors * pi / ln 2 * dV / dI|, ohms per square.
    static double sheetResistance(double factors, double deltaV, double deltaI);

    // 100 |F - R| / ((F + R) / 2) for the means of the directions over the
    // repeats where the repeat and both directions are finite; NaN when no
    // repeat is.
    static double differencePercent(const QVector<double>& repeats, const QVector<double>& forward,
                                    const QVector<double>& reverse);

    // "Forward/reverse difference: 0.04 %"
    static QString differenceLine(double percent);
    // "Forward and reverse current differ by 2.02 % (limit 1 %): check the
    // probe contacts"
    static QString disagreementWarning(double percent, double limitPercent);
};
