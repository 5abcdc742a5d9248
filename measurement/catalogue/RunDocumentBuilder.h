// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/RunResult.h"
#include "measurement/catalogue/RunDocument.h"
#include "measurement/map/MapRun.h"
#include "measurement/map/MapSession.h"
#include "measurement/uncertainty/InstrumentAccuracy.h"

#include <QString>
#include <QStringList>

// What a front end knows of a run beyond the measurement itself.
struct RunContext {
    QString sample;
    QString operatorName;
    QString notes;
    QString softwareVersion;
    QStringList files; // the files the run wrote, if any
    QJsonObject map;   // a map site's run: see RunDocument::map
    // The instrument's reading accuracy, when entered, for the uncertainty.
    std::optional<InstrumentAccuracy> accuracy = std::nullopt;
};

// The run document of a finished run: the measurement's result as it was
// handed out, with who measured what.
class RunDocumentBuilder {
public:
    static RunDocument build(const RunResult& result, const RunContext& context);

    static RunDocument::FactorSource sourceOf(Correction::Source source);
    static RunDocument::Outcome outcomeOf(RunOutcome outcome);
    // The serial number as the 12 hex digits of its 48-bit record.
    static QString serialText(const malvorin::SerialNumber& serial);

    // The reading accuracy kept for the run's instrument (by its serial
    // number) in the profile folder, if any.
    static std::optional<InstrumentAccuracy> storedAccuracy(const RunResult& result,
                                                            const QString& profileFolder);

    // What a run gave for its map site: measured (mean and population
    // deviation of the valid repeats), failed (with the run's message) or
    // stopped (the site stays pending); a measured site with the expanded
    // uncertainty of its sheet resistance.
    static MapRun::SiteOutcome
    siteOutcome(const RunResult& result,
                const std::optional<InstrumentAccuracy>& accuracy = std::nullopt);
    // The map as the run at site `index` names it in its document: the
    // map's identity (as its file keeps it), the site's label, number,
    // place and factor. The map itself stays in its file: a document does
    // not grow with the map.
    static QJsonObject mapOfSite(const MapSession& session, int index);
};
