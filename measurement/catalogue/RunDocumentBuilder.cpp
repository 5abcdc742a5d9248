// SPDX-License-Identifier: MIT
#include "measurement/catalogue/RunDocumentBuilder.h"

#include "measurement/CurrentReversal.h"
#include "measurement/RunRecords.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/results/ResultFigures.h"
#include "measurement/uncertainty/RunUncertainty.h"

#include <cmath>

namespace {

// Turns a run's result and the front end's context into the document that is saved and stored, and
// into the outcome a map keeps for one of its sites. build() is the main path: it copies plain
// members, takes settings, factors and reversal from the local helpers, and translates the
// engine's enums through sourceOf() and outcomeOf(). storedAccuracy() finds an instrument's
// accuracy by its serial text, in the form that build() takes inside its context and siteOutcome()
// as an argument. No state is kept between calls, so they may come in any order.
RunDocument::Settings settingsOf(const RunResult& r) {
    const RunSettings& s = r.settings;
    const RunPlan plan = RunRecords::planOf(r);
    RunDocument::Settings d;
    d.connection = plan.connectionType;
    d.sourceChannel = s.smu;
    d.senseChannel = s.vsense;
    d.range = static_cast<int>(plan.range);
    d.currentLimit = s.i_limit;
    d.samplesPerPoint = plan.samplesPerPoint;
    d.probeSpacing = plan.probeSpacing;
    d.targetCurrent = plan.targetCurrent;
    d.maxVoltage = plan.maxVoltage;
    d.voltageIncrement = plan.voltageIncrement;
    d.repeats = static_cast<int>(plan.repeats);
    d.geometry = plan.geometry;
    // Only the dimensions of the sample's own shape are filled; the others keep the defaults of
    // Settings.
    if (plan.circular()) {
        d.diameter = plan.diameter;
    } else {
        d.longSide = plan.longSide;
        d.shortSide = plan.shortSide;
    }
    d.thickness = plan.thickness;
    return d;
}

RunDocument::Factor factorOf(const RunFactor& f) {
    return {f.value, RunDocumentBuilder::sourceOf(f.source)};
}

RunDocument::Reversal reversalOf(const RunResult& r) {
    RunDocument::Reversal out;
    out.forward.assign(r.forwardSheetResistances.begin(), r.forwardSheetResistances.end());
    out.reverse.assign(r.reverseSheetResistances.begin(), r.reverseSheetResistances.end());
    out.differencePercent = CurrentReversal::differencePercent(
        r.sheetResistances, r.forwardSheetResistances, r.reverseSheetResistances);
    out.limitPercent = r.settings.options.reverseLimitPercent;
    out.disagree = r.directionsDisagree;
    return out;
}

} // namespace

RunDocument::FactorSource RunDocumentBuilder::sourceOf(Correction::Source source) {
    switch (source) {
    case Correction::Source::Table:
        return RunDocument::FactorSource::Table;
    case Correction::Source::Formula:
        return RunDocument::FactorSource::Formula;
    case Correction::Source::BeyondTable:
        return RunDocument::FactorSource::FormulaBeyondTable;
    // Rule leaves the switch and shares the last return with a value outside the enumerators, so
    // each path returns something. There is no default label, so a compiler that checks switches
    // can point out a new enumerator.
    case Correction::Source::Rule:
        break;
    }
    return RunDocument::FactorSource::Rule;
}

RunDocument::Outcome RunDocumentBuilder::outcomeOf(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::Completed:
        return RunDocument::Outcome::Completed;
    case RunOutcome::Refused:
        return RunDocument::Outcome::Refused;
    case RunOutcome::Stopped:
        return RunDocument::Outcome::Stopped;
    // An outcome that matches no case also ends as Failed, never as Completed.
    case RunOutcome::Failed:
        break;
    }
    return RunDocument::Outcome::Failed;
}

QString RunDocumentBuilder::serialText(const malvorin::SerialNumber& serial) {
    // Base 16, padded with zeros to 12 places: 0x1A2B becomes 000000001A2B. storedAccuracy() looks
    // a file up by this text, so a change of width or case changes which path it reads.
    return QStringLiteral("%1").arg(serial.encode(), 12, 16, QLatin1Char('0')).toUpper();
}

std::optional<InstrumentAccuracy> RunDocumentBuilder::storedAccuracy(const RunResult& result,
                                                                     const QString& profileFolder) {
    if (!result.serialNumber)
        return std::nullopt;
    const QString path =
        InstrumentAccuracy::storedPath(profileFolder, serialText(*result.serialNumber));
    return InstrumentAccuracy::read(path).accuracy;
}

MapRun::SiteOutcome
RunDocumentBuilder::siteOutcome(const RunResult& result,
                                const std::optional<InstrumentAccuracy>& accuracy) {
    using Kind = MapRun::SiteOutcome::Kind;
    // The order of the tests decides the kind. A lost instrument is also a Failed run, so it must
    // be caught before the general failure below, which would otherwise take it.
    if (result.outcome == RunOutcome::Stopped)
        return {Kind::Stopped, 0, 0, 0, {}};
    if (result.outcome == RunOutcome::Failed && result.instrumentLost)
        return {Kind::Lost, 0, 0, 0, result.message};
    const QVector<double> valid = result.validSheetResistances();
    // A completed run without one valid repeat counts as failed too, so the mean below is never
    // taken over an empty list.
    if (result.outcome != RunOutcome::Completed || valid.isEmpty())
        return {Kind::Failed, 0, 0, 0, result.message};
    const std::vector<double> values(valid.begin(), valid.end());
    // Three valid repeats of 100, 102 and 104 give a mean of 102, a population deviation (divided
    // by n) of about 1.63 and a count of 3.
    MapRun::SiteOutcome measured{Kind::Measured,
                                 ResultFigures::mean(values),
                                 ResultFigures::populationStdDev(values),
                                 int(values.size()),
                                 {}};
    // When no sheet uncertainty can be computed, the site is still measured and this member keeps
    // its default.
    if (const auto u = RunUncertainty::compute(result, accuracy); u.sheet)
        measured.expandedUncertainty = u.sheet->expandedUncertainty();
    return measured;
}

QJsonObject RunDocumentBuilder::mapOfSite(const MapSession& session, int index) {
    // The index counts from 0 and must name an existing site. The document counts from 1: index 0
    // of 25 sites gives siteIndex 1 and siteCount 25.
    const MapSession::SiteResult& site = session.sites().at(std::size_t(index));
    return {{"id", session.id()},
            {"site", site.site.label},
            {"siteIndex", index + 1},
            {"siteCount", int(session.sites().size())},
            {"pattern", session.patternName()},
            {"x", site.site.x},
            {"y", site.site.y},
            {"factor", site.factor}};
}

RunDocument RunDocumentBuilder::build(const RunResult& r, const RunContext& c) {
    RunDocument d;
    d.start = r.started;
    d.end = r.ended;
    d.sample = c.sample;
    d.operatorName = c.operatorName;
    d.notes = c.notes;
    d.softwareVersion = c.softwareVersion;
    d.instrument.model = r.model;
    if (r.serialNumber)
        d.instrument.serialNumber = serialText(*r.serialNumber);
    d.instrument.address = r.settings.R740addr;
    d.instrument.link = r.settings.conntype;
    d.settings = settingsOf(r);
    d.geometricFactor = factorOf(r.factor);
    d.thicknessFactor = factorOf(r.thicknessFactor);
    d.factorMode = Correction::factorModeWord(r.settings.options.factorMode);
    d.publishedFactors = {r.publishedFactor, r.publishedThicknessFactor};
    d.exactFactors = {r.exactFactor, r.exactThicknessFactor};
    // The voltage list sets the number of points. Where another list is shorter its value becomes
    // NaN: with 5 voltages and 4 currents, the fifth point has no current.
    for (int i = 0; i < r.smuV.size(); ++i)
        d.ramp.push_back({r.smuV[i], r.smuI.value(i, RunDocument::notANumber),
                          r.vsenseV.value(i, RunDocument::notANumber)});
    std::vector<RunDocument::RepeatReading> valid;
    // Each repeat is listed, but the results use only those with a finite sheet resistance: of 3
    // repeats with one NaN, 3 are listed and 2 are averaged.
    for (int i = 0; i < r.sheetResistances.size(); ++i) {
        const RunDocument::RepeatReading reading{r.repeatI.value(i, RunDocument::notANumber),
                                                 r.repeatV.value(i, RunDocument::notANumber),
                                                 r.sheetResistances[i]};
        d.repeats.push_back(reading);
        if (std::isfinite(reading.sheetResistance))
            valid.push_back(reading);
    }
    // The results as shown: over the repeats that gave a valid reading.
    d.results = RunDocument::Results::of(valid);
    if (r.settings.options.reverseCurrent)
        d.reversal = reversalOf(r);
    d.outcome = outcomeOf(r.outcome);
    d.outcomeMessage = r.message;
    // RunRecorder::save() replaces this list, so the context's files stand only for a run that is
    // not saved there.
    d.files = c.files;
    d.map = c.map;
    if (r.outcome == RunOutcome::Completed) {
        const RunUncertainty u = RunUncertainty::compute(r, c.accuracy);
        d.uncertainty = u.toJson();
        d.temperatureCorrection = u.temperatureJson();
    }
    return d;
}
