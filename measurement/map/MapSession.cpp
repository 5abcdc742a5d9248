// SPDX-License-Identifier: MIT
#include "measurement/map/MapSession.h"

#include "measurement/files/FileSync.h"
#include "measurement/map/SiteFactor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>
#include <cmath>
#include <cstring>

namespace {

// Holds the sites of one map with their results and carries them to and from the map file. That
// file is one JSON document written by save, followed by one line per site from appendSite; load
// splits the two, builds the session with fromJson and replays the lines in order with
// applyRecord. The record methods, skip and redo change a site in memory only, so the caller has
// to save or append afterwards. The geometric factors and the uniformity are worked out from the
// session and not read back.
constexpr int formatVersion = 1;

// These names go into the file through stateName, while applyRecord compares against the same
// words written out, so a change has to be made in both places.
const std::pair<MapSession::SiteState, const char*> stateNames[] = {
    {MapSession::SiteState::Pending, "pending"},
    {MapSession::SiteState::Measured, "measured"},
    {MapSession::SiteState::Skipped, "skipped"},
    {MapSession::SiteState::Failed, "failed"},
};

// Besides showing lengths, this text decides in differencesFrom whether two values are equal. It
// rounds to three decimals, so 45.0004 equals 45, but 0.0004 and 0.0006 differ because they round
// to 0 and 0.001.
QString mm(double v) {
    const double rounded = std::round(v * 1000) / 1000;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 12);
}

// JSON has no NaN: a missing figure is null.
QJsonValue number(double v) {
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}

double numberOf(const QJsonValue& v) {
    // The way back from number(): null, a missing key or a text gives NaN rather than 0, which
    // could pass for a measured figure.
    return v.isDouble() ? v.toDouble() : std::nan("");
}

QJsonObject shapeJson(const SampleShape& shape) {
    if (shape.kind == SampleShape::Kind::Disc)
        return {{"kind", "disc"}, {"diameter", shape.diameter}};
    return {{"kind", "rectangle"}, {"length", shape.length}, {"width", shape.width}};
}

std::optional<SampleShape> shapeFrom(const QJsonObject& o) {
    // A missing or non-numeric dimension reads as 0 and fails the test for being above 0, so no
    // shape without a size is made.
    const QString kind = o.value("kind").toString();
    if (kind == "disc" && o.value("diameter").toDouble() > 0)
        return SampleShape::disc(o.value("diameter").toDouble());
    if (kind == "rectangle" && o.value("length").toDouble() > 0 && o.value("width").toDouble() > 0)
        return SampleShape::rectangle(o.value("length").toDouble(), o.value("width").toDouble());
    return std::nullopt;
}

QString shapeText(const SampleShape& shape) {
    if (shape.kind == SampleShape::Kind::Disc)
        return QStringLiteral("a disc of %1 mm").arg(mm(shape.diameter));
    return QStringLiteral("a %1 x %2 mm rectangle").arg(mm(shape.length), mm(shape.width));
}

bool sameShape(const SampleShape& a, const SampleShape& b) {
    if (a.kind != b.kind)
        return false;
    // Only the dimensions that the kind uses are compared.
    return a.kind == SampleShape::Kind::Disc
               ? mm(a.diameter) == mm(b.diameter)
               : mm(a.length) == mm(b.length) && mm(a.width) == mm(b.width);
}

// Sites at the same places (to the micrometre) under the same labels.
bool sameSites(const std::vector<MapSession::SiteResult>& a,
               const std::vector<MapSession::SiteResult>& b) {
    // Has to come before the loop, which indexes both lists by the length of the first.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].site.label != b[i].site.label || mm(a[i].site.x) != mm(b[i].site.x) ||
            mm(a[i].site.y) != mm(b[i].site.y))
            return false;
    return true;
}

QString planText(const MapSession& map) {
    return QStringLiteral("%1 sites of plan \"%2\"").arg(map.sites().size()).arg(map.patternName());
}

// The map file's document ends where its appended site records begin.
struct Parts {
    // Stays empty when the text does not start with a readable JSON object; load tells that case
    // from a faulty record by it.
    QJsonObject document;
    // In file order, which matters because a later record of a site replaces an earlier one.
    std::vector<QJsonObject> records;
    QString error;
};

Parts split(const QByteArray& bytes) {
    Parts parts;
    QJsonParseError parseError{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    int end = int(bytes.size());
    // Text after the document is the normal case for an interrupted map. The parser then reports
    // where the extra text starts, and the part before it is parsed again on its own.
    if (parseError.error == QJsonParseError::GarbageAtEnd) {
        end = parseError.offset;
        doc = QJsonDocument::fromJson(bytes.left(end), &parseError);
    }
    if (!doc.isObject()) {
        parts.error = parseError.errorString();
        return parts;
    }
    parts.document = doc.object();
    // One record is one line: compact JSON has no line breaks of its own, and those within a text
    // are escaped.
    const QList<QByteArray> lines = bytes.mid(end).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QJsonDocument record = QJsonDocument::fromJson(line, &parseError);
        if (record.isObject()) {
            parts.records.push_back(record.object());
            continue;
        }
        // The last record may be cut short by a crash while it was written:
        // that site is simply not recorded.
        if (i + 1 < lines.size() && !lines.mid(i + 1).join().trimmed().isEmpty())
            parts.error =
                QStringLiteral("a site record is not valid JSON: %1").arg(parseError.errorString());
        // Reading ends at the first unreadable line. Either only blank text follows and the
        // records so far stand, or the error is set and load refuses the map.
        break;
    }
    return parts;
}

} // namespace

MapSession::MapSession(const SampleShape& shape, const std::vector<MapSite>& sites, double spacing,
                       double direction, QString patternName)
    : shape_(shape), spacing_(spacing), direction_(direction), pattern_(std::move(patternName)),
      id_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    for (const MapSite& site : sites) {
        SiteResult r;
        r.site = site;
        // Worked out from the geometry each time a session is made, also for a loaded one; the
        // factor in the file is not read.
        r.factor = SiteFactor::at(shape, site.x, site.y, spacing, direction);
        sites_.push_back(r);
    }
}

QStringList MapSession::differencesFrom(const MapSession& wanted) const {
    // This map is the one from the file, wanted the one asked for now, and an empty list means
    // they match. Results, identity and pattern name are not compared; the name only appears in
    // the text when the sites differ.
    QStringList differences;
    if (!sameShape(shape_, wanted.shape_))
        differences << QStringLiteral("the sample is %1 in the file, %2 now")
                           .arg(shapeText(shape_), shapeText(wanted.shape_));
    if (mm(spacing_) != mm(wanted.spacing_))
        differences << QStringLiteral("the probe spacing is %1 mm in the file, %2 mm now")
                           .arg(mm(spacing_), mm(wanted.spacing_));
    if (mm(direction_) != mm(wanted.direction_))
        differences << QStringLiteral("the probe direction is %1\u00B0 in the file, %2\u00B0 now")
                           .arg(mm(direction_), mm(wanted.direction_));
    if (!sameSites(sites_, wanted.sites_))
        differences
            << QStringLiteral("the file has %1, now %2").arg(planText(*this), planText(wanted));
    return differences;
}

std::optional<QString> MapSession::planProblem() const {
    // The same test as MapPlan::planProblem, here over the sites that the session holds with their
    // results.
    for (const SiteResult& r : sites_)
        if (auto problem = MapPlan::siteProblem(shape_, r.site, spacing_, direction_))
            return problem;
    return std::nullopt;
}

std::optional<int> MapSession::nextSite() const {
    // Takes the lowest pending index, so a site set back by redo comes before later ones that were
    // never measured.
    for (std::size_t i = 0; i < sites_.size(); ++i)
        if (sites_[i].state == SiteState::Pending)
            return int(i);
    return std::nullopt;
}

QString MapSession::placeInstruction(int index) const {
    // index counts from 0 and the text from 1. The number shown is the position in the plan, not
    // the label. An index out of range throws, as in the other methods that use at().
    const MapSite& s = sites_.at(std::size_t(index)).site;
    return QStringLiteral("Place the probe at site %1 of %2 (x = %3 mm, y = %4 mm)")
        .arg(index + 1)
        .arg(sites_.size())
        .arg(mm(s.x), mm(s.y));
}

void MapSession::recordMeasured(int index, double sheetResistance, double deviation, int repeats) {
    SiteResult& r = sites_.at(std::size_t(index));
    r.state = SiteState::Measured;
    r.sheetResistance = sheetResistance;
    r.deviation = deviation;
    r.repeats = repeats;
    // Otherwise the text of an earlier failure would be written to the file beside a good result.
    r.message.clear();
}

void MapSession::recordFailed(int index, const QString& message) {
    // Earlier figures are left in place; siteJson and uniformity use them only for a measured
    // site, so they do not show up.
    SiteResult& r = sites_.at(std::size_t(index));
    r.state = SiteState::Failed;
    r.message = message;
}

void MapSession::skip(int index) {
    sites_.at(std::size_t(index)).state = SiteState::Skipped;
}

void MapSession::redo(int index) {
    SiteResult& r = sites_.at(std::size_t(index));
    // Drops the results but keeps the position, label and factor, which belong to the plan.
    r.state = SiteState::Pending;
    r.sheetResistance = r.deviation = 0;
    r.repeats = 0;
    r.message.clear();
}

// Sets back every failed site, whichever run it failed in, and returns how many there were. The
// second round in MapRun is narrower and covers only failures of its own run.
int MapSession::retryFailed() {
    int failed = 0;
    for (std::size_t i = 0; i < sites_.size(); ++i) {
        if (sites_[i].state != SiteState::Failed)
            continue;
        redo(int(i));
        ++failed;
    }
    return failed;
}

Uniformity MapSession::uniformity() const {
    std::vector<double> values;
    // Each site gives one value, NaN when it was not measured, so that a position in the list
    // stays the site's index. toJson relies on this when it looks up the label for minimumSite and
    // maximumSite.
    for (const SiteResult& r : sites_)
        values.push_back(r.state == SiteState::Measured ? r.sheetResistance : std::nan(""));
    return Uniformity::of(values);
}

QString MapSession::stateName(SiteState state) {
    for (const auto& [s, name] : stateNames)
        if (s == state)
            return QString::fromLatin1(name);
    return {};
}

QJsonObject MapSession::siteJson(int index) const {
    const SiteResult& r = sites_.at(std::size_t(index));
    // Used for the sites in the document and for appended records alike, so that applyRecord can
    // read both.
    QJsonObject o{{"label", r.site.label},
                  {"x", r.site.x},
                  {"y", r.site.y},
                  {"factor", number(r.factor)},
                  {"state", stateName(r.state)}};
    // The figures are written for measured sites only; elsewhere they would be zeros or left from
    // an earlier result.
    if (r.state == SiteState::Measured) {
        o["sheetResistance"] = number(r.sheetResistance);
        o["deviation"] = number(r.deviation);
        o["repeats"] = r.repeats;
    }
    if (!r.message.isEmpty())
        o["message"] = r.message;
    return o;
}

// A site's state as a site object or an appended record gives it.
bool MapSession::applyRecord(const QJsonObject& o) {
    // A record without a site number gets -1 and is refused. The label has to agree as well, so
    // that a record of another plan is not credited to whatever site has the same index.
    const int i = o.value("site").toInt(-1);
    if (i < 0 || i >= int(sites_.size()) ||
        o.value("label").toString() != sites_[std::size_t(i)].site.label)
        return false;
    const QString state = o.value("state").toString();
    // Starting from pending makes the last record decide: "failed" followed by "measured" ends as
    // measured with no message left. With "pending" or an unknown state the site simply stays
    // pending.
    redo(i);
    if (state == "measured")
        recordMeasured(i, numberOf(o.value("sheetResistance")), numberOf(o.value("deviation")),
                       o.value("repeats").toInt());
    else if (state == "skipped")
        skip(i);
    else if (state == "failed")
        recordFailed(i, o.value("message").toString());
    return true;
}

QJsonObject MapSession::toJson() const {
    QJsonArray sites;
    for (std::size_t i = 0; i < sites_.size(); ++i)
        sites.append(siteJson(int(i)));
    // Written for those who read the file; fromJson ignores this part, and the next save works it
    // out anew.
    const Uniformity u = uniformity();
    QJsonArray figures;
    for (const auto& f : u.figures())
        figures.append(QJsonObject{{"name", f.name},
                                   {"definition", f.definition},
                                   {"value", number(f.value)},
                                   {"unit", f.unit}});
    // A negative index stands for no such site and becomes null.
    auto siteLabel = [&](int i) {
        return i < 0 ? QJsonValue() : QJsonValue(sites_[std::size_t(i)].site.label);
    };
    const QJsonObject uniformity{{"n", u.n},
                                 {"mean", number(u.mean)},
                                 {"standardDeviation", number(u.standardDeviation)},
                                 {"sigmaOverMeanPercent", number(u.relativeDeviationPercent)},
                                 {"halfRangePercent", number(u.halfRangePercent)},
                                 {"rangeOverSumPercent", number(u.rangeOverSumPercent)},
                                 {"minimum", number(u.minimum)},
                                 {"minimumSite", siteLabel(u.minimumSite)},
                                 {"maximum", number(u.maximum)},
                                 {"maximumSite", siteLabel(u.maximumSite)},
                                 {"figures", figures}};
    return {{"mapFormat", formatVersion},
            {"id", id_},
            {"shape", shapeJson(shape_)},
            {"probeSpacing", spacing_},
            {"direction", direction_},
            {"pattern", pattern_},
            {"sites", sites},
            {"uniformity", uniformity}};
}

std::optional<MapSession> MapSession::fromJson(const QJsonObject& json, QString& error) {
    // A missing version reads as 0 and is refused like an unknown one.
    if (json.value("mapFormat").toInt() != formatVersion) {
        error = QStringLiteral("not a map file of a known format");
        return std::nullopt;
    }
    const auto shape = shapeFrom(json.value("shape").toObject());
    const double spacing = json.value("probeSpacing").toDouble();
    // A missing spacing reads as 0 and is caught here; a missing direction is accepted and reads
    // as 0 degrees.
    if (!shape || !(spacing > 0)) {
        error = QStringLiteral("the map's sample or probe spacing is missing");
        return std::nullopt;
    }
    std::vector<MapSite> sites;
    const QJsonArray array = json.value("sites").toArray();
    // Checked before the session is built, since the constructor works out a factor for each site.
    if (array.size() > siteLimit) {
        error = QStringLiteral("the map has %1 sites, more than the %2 a map may have")
                    .arg(array.size())
                    .arg(siteLimit);
        return std::nullopt;
    }
    for (const QJsonValue& v : array) {
        const QJsonObject o = v.toObject();
        // Without this test a missing coordinate would read as 0 and quietly put the site on the
        // sample's centre line.
        if (!o.value("x").isDouble() || !o.value("y").isDouble()) {
            error = QStringLiteral("a site of the map has no position");
            return std::nullopt;
        }
        sites.push_back(
            {o.value("label").toString(), o.value("x").toDouble(), o.value("y").toDouble()});
    }
    MapSession session(*shape, sites, spacing, json.value("direction").toDouble(),
                       json.value("pattern").toString());
    // A map written before maps had an identity gets one now.
    if (!json.value("id").toString().isEmpty())
        session.id_ = json.value("id").toString();
    // The site objects in the document carry no index, so their position is added and applyRecord
    // can take them like appended records. Its result needs no check here: index and label come
    // from the same array as the session's sites.
    for (int i = 0; i < array.size(); ++i) {
        QJsonObject o = array[i].toObject();
        o["site"] = i;
        session.applyRecord(o);
    }
    return session;
}

bool MapSession::save(const QString& path, QString& error) const {
    // QSaveFile writes to a temporary and replaces the map only in commit(), so an earlier map
    // survives a failure on the way.
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
    if (bytes.size() > largestFile / 4) {
        // Room is left for a run's site records (each site once, a failed one
        // twice, each record no larger than the site in this document): what
        // is written can be resumed.
        error = QStringLiteral("Could not save the map to %1: it would be %2 MiB, more than a map "
                               "file may be")
                    .arg(path)
                    .arg(double(bytes.size()) / (1024 * 1024), 0, 'f', 1);
        return false;
    }
    // The steps run in this order and stop at the first that fails; without a commit the temporary
    // is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Could not save the map to %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Adds one line instead of writing the whole map after each site. The file has to hold a saved
// document already: opening it for appending would create a missing one with nothing but the
// record, which load cannot resume.
bool MapSession::appendSite(const QString& path, int index, QString& error) const {
    QJsonObject record = siteJson(index);
    record["site"] = index;
    // The line break at the end keeps the next record on a line of its own.
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    QFile file(path);
    // Tells the two sources of an error apart: a system error number from the sync to disk, or
    // otherwise the reason QFile gives. The flush comes before the sync because bytes still in
    // Qt's buffer are not yet known to the system.
    int failure = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() ||
        !file.flush() || (failure = FileSync::toDisk(file)) != 0) {
        const QString reason =
            failure != 0 ? QString::fromLocal8Bit(std::strerror(failure)) : file.errorString();
        error = QStringLiteral("Could not save site %1 to the map %2: %3")
                    .arg(sites_.at(std::size_t(index)).site.label, path, reason);
        return false;
    }
    return true;
}

std::optional<MapSession> MapSession::load(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Could not open the map %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // One byte more than allowed is enough to tell that a file is too large without reading the
    // rest of it.
    const QByteArray bytes = file.read(largestFile + 1);
    if (bytes.size() > largestFile) {
        error = QStringLiteral("The map %1 is too large (over 16 MiB)").arg(path);
        return std::nullopt;
    }
    const Parts parts = split(bytes);
    // An error with an empty document means that the JSON itself could not be read. An error
    // beside a document concerns a record and is reported below.
    if (parts.document.isEmpty() && !parts.error.isEmpty()) {
        error = QStringLiteral("The map %1 is not valid JSON: %2").arg(path, parts.error);
        return std::nullopt;
    }
    QString why = parts.error;
    auto session = why.isEmpty() ? fromJson(parts.document, why) : std::nullopt;
    // Records are applied over the states from the document, in the order they were written. One
    // that fits no site makes the whole map refused, rather than resumed with a result missing.
    for (std::size_t i = 0; session && i < parts.records.size(); ++i)
        if (!session->applyRecord(parts.records[i]))
            why = QStringLiteral("site record %1 names no site of the map").arg(i + 1);
    if (!why.isEmpty()) {
        error = QStringLiteral("The map %1 cannot be resumed: %2").arg(path, why);
        return std::nullopt;
    }
    return session;
}
