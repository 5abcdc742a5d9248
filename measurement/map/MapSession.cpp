// SPDX-License-Identifier: MIT
#include "measurement/map/MapSession.h"

#include "measurement/map/SiteFactor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <cmath>

namespace {

constexpr int formatVersion = 1;
constexpr qint64 largestMapFile = 16 * 1024 * 1024;

const std::pair<MapSession::SiteState, const char*> stateNames[] = {
    {MapSession::SiteState::Pending, "pending"},
    {MapSession::SiteState::Measured, "measured"},
    {MapSession::SiteState::Skipped, "skipped"},
    {MapSession::SiteState::Failed, "failed"},
};

QString mm(double v) {
    const double rounded = std::round(v * 1000) / 1000;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 12);
}

// JSON has no NaN: a missing figure is null.
QJsonValue number(double v) {
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}

double numberOf(const QJsonValue& v) {
    return v.isDouble() ? v.toDouble() : std::nan("");
}

QJsonObject shapeJson(const SampleShape& shape) {
    if (shape.kind == SampleShape::Kind::Disc)
        return {{"kind", "disc"}, {"diameter", shape.diameter}};
    return {{"kind", "rectangle"}, {"length", shape.length}, {"width", shape.width}};
}

std::optional<SampleShape> shapeFrom(const QJsonObject& o) {
    const QString kind = o.value("kind").toString();
    if (kind == "disc" && o.value("diameter").toDouble() > 0)
        return SampleShape::disc(o.value("diameter").toDouble());
    if (kind == "rectangle" && o.value("length").toDouble() > 0 && o.value("width").toDouble() > 0)
        return SampleShape::rectangle(o.value("length").toDouble(), o.value("width").toDouble());
    return std::nullopt;
}

} // namespace

MapSession::MapSession(const SampleShape& shape, const std::vector<MapSite>& sites, double spacing,
                       double direction, QString patternName)
    : shape_(shape), spacing_(spacing), direction_(direction), pattern_(std::move(patternName)) {
    for (const MapSite& site : sites) {
        SiteResult r;
        r.site = site;
        r.factor = SiteFactor::at(shape, site.x, site.y, spacing, direction);
        sites_.push_back(r);
    }
}

std::optional<QString> MapSession::planProblem() const {
    for (const SiteResult& r : sites_)
        if (auto problem = MapPlan::siteProblem(shape_, r.site, spacing_, direction_))
            return problem;
    return std::nullopt;
}

std::optional<int> MapSession::nextSite() const {
    for (std::size_t i = 0; i < sites_.size(); ++i)
        if (sites_[i].state == SiteState::Pending)
            return int(i);
    return std::nullopt;
}

QString MapSession::placeInstruction(int index) const {
    const MapSite& s = sites_.at(std::size_t(index)).site;
    return QStringLiteral("Place the probe at site %1 of %2 (x = %3 mm, y = %4 mm)")
        .arg(index + 1)
        .arg(sites_.size())
        .arg(mm(s.x), mm(s.y));
}

void MapSession::recordMeasured(int index, double sheetResistance, double deviation, int repeats,
                                double expandedUncertainty) {
    SiteResult& r = sites_.at(std::size_t(index));
    r.state = SiteState::Measured;
    r.sheetResistance = sheetResistance;
    r.deviation = deviation;
    r.repeats = repeats;
    r.expandedUncertainty = expandedUncertainty;
    r.message.clear();
}

void MapSession::recordFailed(int index, const QString& message) {
    SiteResult& r = sites_.at(std::size_t(index));
    r.state = SiteState::Failed;
    r.message = message;
}

void MapSession::skip(int index) {
    sites_.at(std::size_t(index)).state = SiteState::Skipped;
}

void MapSession::redo(int index) {
    SiteResult& r = sites_.at(std::size_t(index));
    r.state = SiteState::Pending;
    r.sheetResistance = r.deviation = 0;
    r.repeats = 0;
    r.message.clear();
}

Uniformity MapSession::uniformity() const {
    std::vector<double> values;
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

QJsonObject MapSession::toJson() const {
    QJsonArray sites;
    for (const SiteResult& r : sites_) {
        QJsonObject o{{"label", r.site.label},
                      {"x", r.site.x},
                      {"y", r.site.y},
                      {"factor", number(r.factor)},
                      {"state", stateName(r.state)}};
        if (r.state == SiteState::Measured) {
            o["sheetResistance"] = number(r.sheetResistance);
            o["deviation"] = number(r.deviation);
            o["repeats"] = r.repeats;
            if (std::isfinite(r.expandedUncertainty))
                o["expandedUncertainty"] = r.expandedUncertainty;
        }
        if (!r.message.isEmpty())
            o["message"] = r.message;
        sites.append(o);
    }
    const Uniformity u = uniformity();
    QJsonArray figures;
    for (const auto& f : u.figures())
        figures.append(QJsonObject{{"name", f.name},
                                   {"definition", f.definition},
                                   {"value", number(f.value)},
                                   {"unit", f.unit}});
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
    return {{"mapFormat", formatVersion}, {"shape", shapeJson(shape_)}, {"probeSpacing", spacing_},
            {"direction", direction_},    {"pattern", pattern_},        {"sites", sites},
            {"uniformity", uniformity}};
}

std::optional<MapSession> MapSession::fromJson(const QJsonObject& json, QString& error) {
    if (json.value("mapFormat").toInt() != formatVersion) {
        error = QStringLiteral("not a map file of a known format");
        return std::nullopt;
    }
    const auto shape = shapeFrom(json.value("shape").toObject());
    const double spacing = json.value("probeSpacing").toDouble();
    if (!shape || !(spacing > 0)) {
        error = QStringLiteral("the map's sample or probe spacing is missing");
        return std::nullopt;
    }
    std::vector<MapSite> sites;
    const QJsonArray array = json.value("sites").toArray();
    for (const QJsonValue& v : array) {
        const QJsonObject o = v.toObject();
        if (!o.value("x").isDouble() || !o.value("y").isDouble()) {
            error = QStringLiteral("a site of the map has no position");
            return std::nullopt;
        }
        sites.push_back(
            {o.value("label").toString(), o.value("x").toDouble(), o.value("y").toDouble()});
    }
    MapSession session(*shape, sites, spacing, json.value("direction").toDouble(),
                       json.value("pattern").toString());
    for (int i = 0; i < array.size(); ++i) {
        const QJsonObject o = array[i].toObject();
        const QString state = o.value("state").toString();
        if (state == "measured")
            session.recordMeasured(i, numberOf(o.value("sheetResistance")),
                                   numberOf(o.value("deviation")), o.value("repeats").toInt(),
                                   o.contains("expandedUncertainty")
                                       ? numberOf(o.value("expandedUncertainty"))
                                       : std::numeric_limits<double>::quiet_NaN());
        else if (state == "skipped")
            session.skip(i);
        else if (state == "failed")
            session.recordFailed(i, o.value("message").toString());
    }
    return session;
}

bool MapSession::save(const QString& path, QString& error) const {
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Could not save the map to %1: %2").arg(path, file.errorString());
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
    const QByteArray bytes = file.read(largestMapFile + 1);
    if (bytes.size() > largestMapFile) {
        error = QStringLiteral("The map %1 is too large (over 16 MiB)").arg(path);
        return std::nullopt;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (!doc.isObject()) {
        error =
            QStringLiteral("The map %1 is not valid JSON: %2").arg(path, parseError.errorString());
        return std::nullopt;
    }
    QString why;
    auto session = fromJson(doc.object(), why);
    if (!session)
        error = QStringLiteral("The map %1 cannot be resumed: %2").arg(path, why);
    return session;
}
