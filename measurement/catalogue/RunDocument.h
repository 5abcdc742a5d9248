// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/RunPlan.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

class RunDocumentParse;

// Everything recorded about one run that reached the instrument: who measured
// what and when, on which instrument, with which settings, the readings, the
// results and how the run ended. Plain data; the front ends fill it from the
// measurement's result. The JSON form is described by
// measurement/catalogue/schema/run-document.schema.json.
//
// Units are in the member names of the JSON form and in the comments here.
// A number that is not a number (NaN, an infinity) is written as null and
// read back as NaN.
class RunDocument {
public:
    // The version of the JSON form this program writes and the newest it reads.
    static constexpr int formatVersion = 1;
    static constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

    struct Instrument {
        QString model;
        QString serialNumber;
        QString address; // as the user gave it: a serial device or host[:port]
        QString link;    // how it was reached, e.g. "USB" or "Ethernet"
    };

    struct Settings {
        QString connection;                   // "USB" or "Ethernet"
        QString sourceChannel;                // "smu1" or "smu2"
        QString senseChannel;                 // "vsense1" or "vsense2"
        int range = 0;                        // range number 1..5
        double currentLimit = notANumber;     // A, the range's current limit
        long long samplesPerPoint = 0;        // oversampling: readings averaged per point
        double probeSpacing = notANumber;     // mm
        double targetCurrent = notANumber;    // A
        double maxVoltage = notANumber;       // V
        double voltageIncrement = notANumber; // V
        int repeats = 0;
        QString geometry;              // "Rectangular" or "Circular"
        double diameter = notANumber;  // mm, circles
        double longSide = notANumber;  // mm, rectangles
        double shortSide = notANumber; // mm, rectangles
        double thickness = 0.0;        // m, 0 when not given

        // The fields the settings record shares, as a run plan.
        RunPlan plan() const;
    };

    // Where a correction factor came from.
    enum class FactorSource { Table, Formula, FormulaBeyondTable, Rule };

    struct Factor {
        double value = notANumber;
        FactorSource source = FactorSource::Rule;
    };

    struct RampReading {
        double appliedVoltage = notANumber;  // V, source output
        double measuredCurrent = notANumber; // A
        double innerVoltage = notANumber;    // V, between the inner probes
    };

    struct RepeatReading {
        double deltaCurrent = notANumber;    // A
        double deltaVoltage = notANumber;    // V
        double sheetResistance = notANumber; // ohm per square
    };

    // Over the repeats' sheet resistances, ohm per square. deviation is the
    // population standard deviation (divisor n), as the result fields show it.
    struct Results {
        double mean = notANumber;
        double deviation = notANumber;
        int n = 0;
        double minimum = notANumber;
        double maximum = notANumber;

        // The results of these repeats: every reading counts; NaN when none.
        static Results of(const std::vector<RepeatReading>& repeats);
    };

    enum class Outcome { Completed, Refused, Stopped, Failed };

    QUuid uuid = QUuid::createUuid(); // identifies the run in every catalogue
    QDateTime start;
    QDateTime end;
    QString sample;
    QString operatorName;
    QString notes;
    Instrument instrument;
    QString softwareVersion;
    Settings settings;
    Factor geometricFactor;
    Factor thicknessFactor;
    // Which factors the run took, "published" or "exact", and both modes'
    // values; empty and NaN in a document from before the choice existed
    // (those runs took the published tables).
    struct FactorPair {
        double geometric = notANumber;
        double thickness = notANumber;
    };
    QString factorMode;
    FactorPair publishedFactors;
    FactorPair exactFactors;
    std::vector<RampReading> ramp;
    std::vector<RepeatReading> repeats;
    Results results;
    // A run whose every repeat reversed the current: per repeat, in the order
    // of repeats, the sheet resistance at +V and at -V alone (ohm per
    // square); how far the directions' means stand apart (percent of their
    // mean), the limit the run allowed, and whether it was passed. Absent
    // for a run without reversal.
    struct Reversal {
        std::vector<double> forward;
        std::vector<double> reverse;
        double differencePercent = notANumber;
        double limitPercent = notANumber;
        bool disagree = false;
    };
    std::optional<Reversal> reversal;
    Outcome outcome = Outcome::Failed;
    QString outcomeMessage;
    QStringList files; // paths of the files the run wrote
    // A run at one site of a map: the map's "id" and the "site" (see
    // RunDocumentBuilder::mapOfSite); older documents carry the whole map.
    // Empty for a run that is no map site.
    QJsonObject map;
    // The uncertainty budgets of the results (see RunUncertainty::toJson) and,
    // when the run had a sample temperature, its correction to the reference
    // temperature. Empty: not written.
    QJsonObject uncertainty;
    QJsonObject temperatureCorrection;

    QJsonObject toJson() const;
    // Indented UTF-8 JSON text of toJson(), as files and standard output
    // carry it.
    QByteArray toJsonText() const;
    // The same document without indentation, as the catalogue stores it.
    QByteArray toCompactJsonText() const;

    // The map this run is a site of: its sample name without the " site
    // LABEL" both front ends give a site's run; empty for a run at no site.
    QString mapName() const;

    static RunDocumentParse fromJson(const QJsonObject& object);
    // Reads JSON text; bad JSON or a bad document gives a message, never a throw.
    static RunDocumentParse fromJsonText(const QByteArray& text);

    // The words of the JSON form: "table", "formula", "formula beyond the
    // table", "rule"; "completed", "refused", "stopped", "failed".
    static QString sourceWord(FactorSource source);
    static std::optional<FactorSource> sourceFromWord(const QString& word);
    static QString outcomeWord(Outcome outcome);
    static std::optional<Outcome> outcomeFromWord(const QString& word);

private:
    static const std::pair<const char*, QJsonObject RunDocument::*> optionalMembers[3];
    QJsonObject mainJson() const;
};
