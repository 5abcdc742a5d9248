// SPDX-License-Identifier: MIT
#include "measurement/catalogue/RunDocument.h"

#include "measurement/catalogue/IsoTime.h"
#include "measurement/catalogue/JsonReader.h"
#include "measurement/catalogue/RunDocumentParse.h"
#include "measurement/results/ResultFigures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Converts a run's record to JSON and back, and derives from it the repeats' figures, the map's
// name and a run plan. Writing goes from toJson() through mainJson() to small functions for the
// nested parts, then adds the members present only when filled. Reading goes through fromJson(),
// which checks the header first and then fills a document part by part; the readers share one
// fault, and at the end either the document or its message is returned. A key or unit changed in a
// writer has to change in its reader too.
const QString formatName = QStringLiteral("fpp-run-document");

// Used in both directions, by sourceWord() for writing and sourceFromWord() for reading, so the
// two cannot drift apart. If a word changes, documents holding the old one are refused by
// readFactor().
const std::array<std::pair<RunDocument::FactorSource, const char*>, 4> sourceWords{{
    {RunDocument::FactorSource::Table, "table"},
    {RunDocument::FactorSource::Formula, "formula"},
    {RunDocument::FactorSource::FormulaBeyondTable, "formula beyond the table"},
    {RunDocument::FactorSource::Rule, "rule"},
}};

// Used both ways like sourceWords. The message in readOutcome() lists these words by hand and has
// to follow a change here.
const std::array<std::pair<RunDocument::Outcome, const char*>, 4> outcomeWords{{
    {RunDocument::Outcome::Completed, "completed"},
    {RunDocument::Outcome::Refused, "refused"},
    {RunDocument::Outcome::Stopped, "stopped"},
    {RunDocument::Outcome::Failed, "failed"},
}};

// A value without a row gives an empty text, which the reader would refuse later, so a new
// enumerator needs its row in the table.
template <typename Enum, std::size_t N>
QString wordOf(const std::array<std::pair<Enum, const char*>, N>& words, Enum value) {
    for (const auto& [item, word] : words)
        if (item == value)
            return QString::fromLatin1(word);
    return {};
}

// The match is exact, case included: "rule" finds its value, "Rule" gives nullopt, which the read
// functions turn into a fault.
template <typename Enum, std::size_t N>
std::optional<Enum> valueOf(const std::array<std::pair<Enum, const char*>, N>& words,
                            const QString& text) {
    for (const auto& [item, word] : words)
        if (text == QLatin1String(word))
            return item;
    return std::nullopt;
}

// JSON cannot spell NaN or infinity. Writing null instead of leaving the member out matters,
// because JsonReader::real() accepts null but reports a missing member.
QJsonValue number(double value) {
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// A double holds whole numbers exactly up to 2^53; JsonReader::whole() refuses larger ones on the
// way back.
QJsonValue whole(long long value) {
    return QJsonValue(static_cast<double>(value));
}

QJsonObject instrumentJson(const RunDocument::Instrument& in) {
    return {{QStringLiteral("model"), in.model},
            {QStringLiteral("serial_number"), in.serialNumber},
            {QStringLiteral("address"), in.address},
            {QStringLiteral("link"), in.link}};
}

// The keys carry the units, and these are not uniform: thickness is in metres while the other
// lengths are in millimetres. A disc 50 mm wide and 0.5 mm thick is written with "diameter_mm" 50
// and "thickness_m" 0.0005.
QJsonObject settingsJson(const RunDocument::Settings& s) {
    return {{QStringLiteral("connection"), s.connection},
            {QStringLiteral("source_channel"), s.sourceChannel},
            {QStringLiteral("sense_channel"), s.senseChannel},
            {QStringLiteral("range"), whole(s.range)},
            {QStringLiteral("current_limit_a"), number(s.currentLimit)},
            {QStringLiteral("samples_per_point"), whole(s.samplesPerPoint)},
            {QStringLiteral("probe_spacing_mm"), number(s.probeSpacing)},
            {QStringLiteral("target_current_a"), number(s.targetCurrent)},
            {QStringLiteral("max_voltage_v"), number(s.maxVoltage)},
            {QStringLiteral("voltage_increment_v"), number(s.voltageIncrement)},
            {QStringLiteral("repeats"), whole(s.repeats)},
            {QStringLiteral("geometry"), s.geometry},
            {QStringLiteral("diameter_mm"), number(s.diameter)},
            {QStringLiteral("long_side_mm"), number(s.longSide)},
            {QStringLiteral("short_side_mm"), number(s.shortSide)},
            {QStringLiteral("thickness_m"), number(s.thickness)}};
}

QJsonObject factorJson(const RunDocument::Factor& f) {
    return {{QStringLiteral("value"), number(f.value)},
            {QStringLiteral("source"), RunDocument::sourceWord(f.source)}};
}

QJsonObject factorPairJson(const RunDocument::FactorPair& pair) {
    return {{QStringLiteral("geometric"), number(pair.geometric)},
            {QStringLiteral("thickness"), number(pair.thickness)}};
}

QJsonObject correctionJson(const RunDocument& d) {
    QJsonObject out{{QStringLiteral("geometric"), factorJson(d.geometricFactor)},
                    {QStringLiteral("thickness"), factorJson(d.thicknessFactor)}};
    // Without a mode neither pair of factors is written; readFactorModes() takes the absent "mode"
    // as the sign not to look for them.
    if (d.factorMode.isEmpty())
        return out;
    out.insert(QStringLiteral("mode"), d.factorMode);
    out.insert(QStringLiteral("published"), factorPairJson(d.publishedFactors));
    out.insert(QStringLiteral("exact"), factorPairJson(d.exactFactors));
    return out;
}

QJsonArray rampJson(const std::vector<RunDocument::RampReading>& ramp) {
    QJsonArray out;
    for (const auto& r : ramp)
        out.append(QJsonObject{{QStringLiteral("applied_v"), number(r.appliedVoltage)},
                               {QStringLiteral("measured_i_a"), number(r.measuredCurrent)},
                               {QStringLiteral("inner_v"), number(r.innerVoltage)}});
    return out;
}

// This array has the key "repeats" at the top level, while the settings have a number under the
// same key. Fault paths tell them apart: "repeats[2].delta_v" against "settings.repeats".
QJsonArray repeatsJson(const std::vector<RunDocument::RepeatReading>& repeats) {
    QJsonArray out;
    for (const auto& r : repeats)
        out.append(
            QJsonObject{{QStringLiteral("delta_i_a"), number(r.deltaCurrent)},
                        {QStringLiteral("delta_v"), number(r.deltaVoltage)},
                        {QStringLiteral("sheet_resistance_ohm_sq"), number(r.sheetResistance)}});
    return out;
}

QJsonObject resultsJson(const RunDocument::Results& r) {
    return {{QStringLiteral("mean_ohm_sq"), number(r.mean)},
            {QStringLiteral("deviation_ohm_sq"), number(r.deviation)},
            {QStringLiteral("n"), whole(r.n)},
            {QStringLiteral("minimum_ohm_sq"), number(r.minimum)},
            {QStringLiteral("maximum_ohm_sq"), number(r.maximum)}};
}

// A NaN keeps its place as null, so 250.1, NaN, 249.8 becomes [250.1, null, 249.8] and the entries
// still line up with the repeats.
QJsonArray numbersJson(const std::vector<double>& values) {
    QJsonArray out;
    for (double v : values)
        out.append(number(v));
    return out;
}

QJsonObject reversalJson(const RunDocument::Reversal& r) {
    return {{QStringLiteral("forward_ohm_sq"), numbersJson(r.forward)},
            {QStringLiteral("reverse_ohm_sq"), numbersJson(r.reverse)},
            {QStringLiteral("difference_percent"), number(r.differencePercent)},
            {QStringLiteral("limit_percent"), number(r.limitPercent)},
            {QStringLiteral("disagree"), r.disagree}};
}

// The reader is taken by value, yet no fault is lost: a copy shares the fault string with the
// reader it came from. The other read functions with a by-value reader rely on this too.
RunDocument::Reversal readReversal(JsonReader in) {
    RunDocument::Reversal r;
    r.forward = in.realArray(QStringLiteral("forward_ohm_sq"));
    r.reverse = in.realArray(QStringLiteral("reverse_ohm_sq"));
    r.differencePercent = in.real(QStringLiteral("difference_percent"));
    r.limitPercent = in.real(QStringLiteral("limit_percent"));
    r.disagree = in.boolean(QStringLiteral("disagree"));
    return r;
}

// Checks the range before narrowing to int, as 1000000000 fits in 32 bits and a larger long long
// might not. After an earlier fault whole() gives 0, which passes here and leaves the first
// message alone.
int smallWhole(JsonReader& in, const QString& key) {
    const long long value = in.whole(key);
    if (value < 0 || value > 1000000000) {
        in.fail(key, QStringLiteral("expected a whole number from 0 to 1000000000"));
        return 0;
    }
    return static_cast<int>(value);
}

QDateTime readTime(JsonReader& in, const QString& key) {
    const QString text = in.text(key);
    // The fault may come from any earlier read, not just this key. The invalid time returned then
    // goes no further, since fromJson() drops a document with a fault.
    if (in.failed())
        return {};
    const auto time = IsoTime::parse(text);
    if (!time) {
        in.fail(
            key,
            QStringLiteral("expected an ISO 8601 time with its UTC offset, got \"%1\"").arg(text));
        return {};
    }
    return *time;
}

RunDocument::Instrument readInstrument(JsonReader in) {
    RunDocument::Instrument out;
    out.model = in.text(QStringLiteral("model"));
    out.serialNumber = in.text(QStringLiteral("serial_number"));
    out.address = in.text(QStringLiteral("address"));
    out.link = in.text(QStringLiteral("link"));
    return out;
}

// Each member is required, also those of the shape not measured: a circle's document still needs
// "long_side_mm" and "short_side_mm", which are null when they hold NaN.
RunDocument::Settings readSettings(JsonReader in) {
    RunDocument::Settings s;
    s.connection = in.text(QStringLiteral("connection"));
    s.sourceChannel = in.text(QStringLiteral("source_channel"));
    s.senseChannel = in.text(QStringLiteral("sense_channel"));
    s.range = smallWhole(in, QStringLiteral("range"));
    s.currentLimit = in.real(QStringLiteral("current_limit_a"));
    s.samplesPerPoint = in.whole(QStringLiteral("samples_per_point"));
    s.probeSpacing = in.real(QStringLiteral("probe_spacing_mm"));
    s.targetCurrent = in.real(QStringLiteral("target_current_a"));
    s.maxVoltage = in.real(QStringLiteral("max_voltage_v"));
    s.voltageIncrement = in.real(QStringLiteral("voltage_increment_v"));
    s.repeats = smallWhole(in, QStringLiteral("repeats"));
    s.geometry = in.text(QStringLiteral("geometry"));
    s.diameter = in.real(QStringLiteral("diameter_mm"));
    s.longSide = in.real(QStringLiteral("long_side_mm"));
    s.shortSide = in.real(QStringLiteral("short_side_mm"));
    s.thickness = in.real(QStringLiteral("thickness_m"));
    return s;
}

RunDocument::FactorPair readFactorPair(JsonReader in) {
    // Braced values are evaluated from left to right, so when both members are bad the geometric
    // one is reported.
    return {in.real(QStringLiteral("geometric")), in.real(QStringLiteral("thickness"))};
}

// The factor mode and both modes' values, in documents that have them.
void readFactorModes(JsonReader& correction, RunDocument& doc) {
    // has() asks without raising a fault, where text() would report the member as missing. Once
    // "mode" is there, "published" and "exact" are required as well.
    if (!correction.has(QStringLiteral("mode")))
        return;
    doc.factorMode = correction.text(QStringLiteral("mode"));
    if (!correction.failed() && doc.factorMode != QLatin1String("published") &&
        doc.factorMode != QLatin1String("exact"))
        correction.fail(
            QStringLiteral("mode"),
            QStringLiteral("expected \"published\" or \"exact\", got \"%1\"").arg(doc.factorMode));
    doc.publishedFactors = readFactorPair(correction.object(QStringLiteral("published")));
    doc.exactFactors = readFactorPair(correction.object(QStringLiteral("exact")));
}

RunDocument::Factor readFactor(JsonReader in) {
    RunDocument::Factor f;
    f.value = in.real(QStringLiteral("value"));
    const QString word = in.text(QStringLiteral("source"));
    // The word is looked up only if it was really read. Otherwise the factor keeps its default
    // source, which no caller sees because the document is dropped.
    if (in.failed())
        return f;
    if (const auto source = RunDocument::sourceFromWord(word))
        f.source = *source;
    else
        in.fail(QStringLiteral("source"),
                QStringLiteral("expected \"table\", \"formula\", \"formula beyond the table\" or "
                               "\"rule\", got \"%1\"")
                    .arg(word));
    return f;
}

std::vector<RunDocument::RampReading> readRamp(JsonReader& in) {
    const QString key = QStringLiteral("ramp");
    const QJsonArray array = in.array(key);
    std::vector<RunDocument::RampReading> out;
    // The failed() test ends the loop at the first bad element, so the rest of a long ramp is not
    // filled with neutral values. A third reading without its inner voltage gives
    // "ramp[2].inner_v: missing".
    for (int i = 0; i < array.size() && !in.failed(); ++i) {
        JsonReader e = in.element(key, array, i);
        out.push_back({e.real(QStringLiteral("applied_v")), e.real(QStringLiteral("measured_i_a")),
                       e.real(QStringLiteral("inner_v"))});
    }
    return out;
}

std::vector<RunDocument::RepeatReading> readRepeats(JsonReader& in) {
    const QString key = QStringLiteral("repeats");
    const QJsonArray array = in.array(key);
    std::vector<RunDocument::RepeatReading> out;
    for (int i = 0; i < array.size() && !in.failed(); ++i) {
        JsonReader e = in.element(key, array, i);
        // The sheet resistance is taken as the document states it and not worked out again from
        // the two deltas.
        out.push_back({e.real(QStringLiteral("delta_i_a")), e.real(QStringLiteral("delta_v")),
                       e.real(QStringLiteral("sheet_resistance_ohm_sq"))});
    }
    return out;
}

// The figures are read as written, not recomputed with Results::of(), so a document keeps the
// values its run was recorded with.
RunDocument::Results readResults(JsonReader in) {
    RunDocument::Results r;
    r.mean = in.real(QStringLiteral("mean_ohm_sq"));
    r.deviation = in.real(QStringLiteral("deviation_ohm_sq"));
    r.n = smallWhole(in, QStringLiteral("n"));
    r.minimum = in.real(QStringLiteral("minimum_ohm_sq"));
    r.maximum = in.real(QStringLiteral("maximum_ohm_sq"));
    return r;
}

// The format's name and version come first, so a newer document is refused
// as such and not as a list of missing members.
bool readHeader(JsonReader& in) {
    if (in.text(QStringLiteral("format")) != formatName && !in.failed())
        in.fail(QStringLiteral("format"), QStringLiteral("expected \"%1\"").arg(formatName));
    const long long version = in.whole(QStringLiteral("format_version"));
    // A version that could not be read arrives as 0, so failed() is asked first to leave its own
    // fault standing. With formatVersion at 1, a document of version 2 is refused with "it reads 1
    // to 1".
    if (!in.failed() && (version < 1 || version > RunDocument::formatVersion))
        in.fail(QStringLiteral("format_version"),
                QStringLiteral("version %1 is not known to this program (it reads 1 to %2)")
                    .arg(version)
                    .arg(RunDocument::formatVersion));
    return !in.failed();
}

void readOutcome(JsonReader& in, RunDocument& doc) {
    const QString word = in.text(QStringLiteral("outcome"));
    if (in.failed())
        return;
    if (const auto outcome = RunDocument::outcomeFromWord(word))
        doc.outcome = *outcome;
    else
        in.fail(QStringLiteral("outcome"),
                QStringLiteral(
                    "expected \"completed\", \"refused\", \"stopped\" or \"failed\", got \"%1\"")
                    .arg(word));
    // Required even when there is nothing to say: the writer puts an empty text there, and a
    // document without the member is refused.
    doc.outcomeMessage = in.text(QStringLiteral("outcome_message"));
}

} // namespace

// Collects the sheet resistances alone and takes the figures from them; the deltas play no part.
// For readings of 100 and 102 ohm per square, n is 2, the mean 101, the deviation 1 (divisor n,
// not n - 1), the minimum 100 and the maximum 102.
RunDocument::Results RunDocument::Results::of(const std::vector<RepeatReading>& repeats) {
    std::vector<double> values;
    values.reserve(repeats.size());
    for (const auto& r : repeats)
        values.push_back(r.sheetResistance);
    Results out;
    out.n = static_cast<int>(values.size());
    out.mean = ResultFigures::mean(values);
    out.deviation = ResultFigures::populationStdDev(values);
    // With no values minmax_element returns end iterators, which must not be dereferenced; minimum
    // and maximum then keep their initial NaN.
    if (!values.empty()) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        out.minimum = *low;
        out.maximum = *high;
    }
    return out;
}

// The members written only when they hold something, so a document without
// them reads as it did before they existed.
const std::pair<const char*, QJsonObject RunDocument::*> RunDocument::optionalMembers[] = {
    {"map", &RunDocument::map},
    {"uncertainty", &RunDocument::uncertainty},
    {"temperature_correction", &RunDocument::temperatureCorrection},
};

QJsonObject RunDocument::toJson() const {
    QJsonObject json = mainJson();
    // Written whenever the optional is set, even if its arrays are empty; its presence alone says
    // that the run reversed the current.
    if (reversal)
        json.insert(QStringLiteral("reversal"), reversalJson(*reversal));
    // Each row pairs a key with a pointer to the member holding its object, and fromJson() goes
    // through the same table. A further optional member therefore needs one row here and a larger
    // array size in the header, but no new code in either direction.
    for (const auto& [key, member] : optionalMembers)
        if (!(this->*member).isEmpty())
            json.insert(QString::fromLatin1(key), this->*member);
    return json;
}

// Holds the members that are written for every run, also when empty, because fromJson() refuses a
// document lacking one of them. The order here does not show in the text, as QJsonObject keeps its
// keys sorted.
QJsonObject RunDocument::mainJson() const {
    return {{QStringLiteral("format"), formatName},
            {QStringLiteral("format_version"), formatVersion},
            {QStringLiteral("uuid"), uuid.toString(QUuid::WithoutBraces)},
            {QStringLiteral("start_time"), IsoTime::format(start)},
            {QStringLiteral("end_time"), IsoTime::format(end)},
            {QStringLiteral("sample"), sample},
            {QStringLiteral("operator"), operatorName},
            {QStringLiteral("notes"), notes},
            {QStringLiteral("instrument"), instrumentJson(instrument)},
            {QStringLiteral("software_version"), softwareVersion},
            {QStringLiteral("settings"), settingsJson(settings)},
            {QStringLiteral("correction"), correctionJson(*this)},
            {QStringLiteral("ramp"), rampJson(ramp)},
            {QStringLiteral("repeats"), repeatsJson(repeats)},
            {QStringLiteral("results"), resultsJson(results)},
            {QStringLiteral("outcome"), outcomeWord(outcome)},
            {QStringLiteral("outcome_message"), outcomeMessage},
            {QStringLiteral("files"), QJsonArray::fromStringList(files)}};
}

QByteArray RunDocument::toJsonText() const {
    return QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
}

QByteArray RunDocument::toCompactJsonText() const {
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

// Removes the site's ending from the sample name: with sample "wafer7 site B2" and site "B2" the
// suffix is " site B2", 8 of 14 characters, which leaves "wafer7".
QString RunDocument::mapName() const {
    const QString site = map.value(QStringLiteral("site")).toString();
    const QString suffix = QStringLiteral(" site ") + site;
    // A site that is absent or not a text reads as empty and gives no name. A sample name without
    // the matching ending gives none either, rather than being cut at the wrong place.
    if (site.isEmpty() || !sample.endsWith(suffix))
        return {};
    return sample.left(sample.size() - suffix.size());
}

RunDocumentParse RunDocument::fromJson(const QJsonObject& object) {
    JsonReader in(object);
    RunDocumentParse result;
    // Returning here keeps the members of an unknown format or version from being read at all.
    if (!readHeader(in)) {
        result.error = in.error();
        return result;
    }
    RunDocument doc;
    const QString uuidText = in.text(QStringLiteral("uuid"));
    // Replaces the random UUID a new document starts with. fromString() gives a null UUID for text
    // it cannot read, so null is what marks a bad one; it takes the form without braces that
    // mainJson() writes.
    doc.uuid = QUuid::fromString(uuidText);
    if (!in.failed() && doc.uuid.isNull())
        in.fail(QStringLiteral("uuid"),
                QStringLiteral("expected a UUID, got \"%1\"").arg(uuidText));
    // From here on the reads follow one another without checks, since after a fault they do no
    // harm. Their order decides which fault is reported when a document has several.
    doc.start = readTime(in, QStringLiteral("start_time"));
    doc.end = readTime(in, QStringLiteral("end_time"));
    doc.sample = in.text(QStringLiteral("sample"));
    doc.operatorName = in.text(QStringLiteral("operator"));
    doc.notes = in.text(QStringLiteral("notes"));
    doc.instrument = readInstrument(in.object(QStringLiteral("instrument")));
    doc.softwareVersion = in.text(QStringLiteral("software_version"));
    doc.settings = readSettings(in.object(QStringLiteral("settings")));
    JsonReader correction = in.object(QStringLiteral("correction"));
    doc.geometricFactor = readFactor(correction.object(QStringLiteral("geometric")));
    doc.thicknessFactor = readFactor(correction.object(QStringLiteral("thickness")));
    readFactorModes(correction, doc);
    doc.ramp = readRamp(in);
    doc.repeats = readRepeats(in);
    doc.results = readResults(in.object(QStringLiteral("results")));
    // Asked of the raw object first, because in.object() would make the absence of this optional
    // part a fault.
    if (object.contains(QStringLiteral("reversal")))
        doc.reversal = readReversal(in.object(QStringLiteral("reversal")));
    readOutcome(in, doc);
    for (const QJsonValue& path : in.textArray(QStringLiteral("files")))
        doc.files.append(path.toString());
    // Absent members stay empty objects. A present one must be an object, so an explicit null is
    // refused and not taken as absent.
    for (const auto& [name, member] : optionalMembers) {
        const QString key = QString::fromLatin1(name);
        if (!object.contains(key))
            continue;
        // Copied whole from the raw object, as a JsonReader gives out single members and not the
        // object itself. What is inside is not checked here.
        if (object.value(key).isObject())
            doc.*member = object.value(key).toObject();
        else
            in.fail(key, QStringLiteral("expected an object"));
    }
    // The one place where faults of all the reads above are acted on. The result carries either a
    // message or a document, so a partly filled document never gets out.
    if (in.failed())
        result.error = in.error();
    else
        result.document = std::move(doc);
    return result;
}

RunDocumentParse RunDocument::fromJsonText(const QByteArray& text) {
    QJsonParseError parseError{};
    const QJsonDocument json = QJsonDocument::fromJson(text, &parseError);
    RunDocumentParse result;
    // Broken JSON is reported with its position, before any question of what the document should
    // contain.
    if (parseError.error != QJsonParseError::NoError) {
        result.error = QStringLiteral("not JSON: %1 at character %2")
                           .arg(parseError.errorString())
                           .arg(parseError.offset);
        return result;
    }
    // Text can be valid JSON and still be, say, an array at the top. json.object() would turn that
    // into an empty object, and the message would then speak of a missing "format".
    if (!json.isObject()) {
        result.error = QStringLiteral("not a run document: expected a JSON object");
        return result;
    }
    return fromJson(json.object());
}

QString RunDocument::sourceWord(FactorSource source) {
    return wordOf(sourceWords, source);
}

std::optional<RunDocument::FactorSource> RunDocument::sourceFromWord(const QString& word) {
    return valueOf(sourceWords, word);
}

QString RunDocument::outcomeWord(Outcome outcome) {
    return wordOf(outcomeWords, outcome);
}

std::optional<RunDocument::Outcome> RunDocument::outcomeFromWord(const QString& word) {
    return valueOf(outcomeWords, word);
}

// Copies field by field, with connection going to connectionType. The two channels and the current
// limit are not passed on. Units stay as they are, so thickness remains in metres beside lengths
// in millimetres, and NaN for an unused dimension is carried over as NaN.
RunPlan RunDocument::Settings::plan() const {
    RunPlan p;
    p.connectionType = connection;
    p.range = range;
    p.samplesPerPoint = samplesPerPoint;
    p.probeSpacing = probeSpacing;
    p.targetCurrent = targetCurrent;
    p.maxVoltage = maxVoltage;
    p.voltageIncrement = voltageIncrement;
    p.repeats = repeats;
    p.geometry = geometry;
    p.diameter = diameter;
    p.longSide = longSide;
    p.shortSide = shortSide;
    p.thickness = thickness;
    return p;
}
