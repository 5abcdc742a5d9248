// SPDX-License-Identifier: MIT
#include "RunOptions.h"

#include "malvorin/NumberText.h"
#include "measurement/InputLimits.h"
#include "measurement/cli/MeasureCommand.h"
#include "measurement/files/MeasurementOptionFields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <tuple>

namespace {

// Options of fpp-measure that are no part of one run's settings.
const char* const notForOneRun[] = {"h", "help", "version", "json"};

// A map's own options: refused for a run, taken for a map.
const char* const mapMembers[] = {"plan",      "edge-exclusion", "rotation",    "margin",
                                  "direction", "new-map",        "retry-failed"};

// A settings file is read on the server: its messages would show a line of
// any file the server's user may read to whoever asks.
constexpr char settingsFile[] = "settings";

// What a map takes from the station, never from a client, each with why.
struct StationOwn {
    // The option's name without its dashes, compared with the JSON member's name.
    const char* name;
    // Completes the map scope's refusal after a colon, so it reads as the second half of a
    // sentence.
    const char* reason;
};
// These names are refused in both scopes, but the reason is shown only to a client that asks for a
// map.
const StationOwn stationOwn[] = {
    {"site-command", "the stage command is the station's own: whoever starts fpp-server gives it "
                     "with --site-command CMD"},
    {"map-file", "the map is kept as \"NAME Map.json\" in the save folder (\"save-dir\"), NAME "
                 "the sample's \"name\""},
};

// The array's length is deduced, so a list can grow without a count to keep in step. The
// comparison is exact: "Plan" is not "plan".
template <std::size_t N> bool among(const char* const (&names)[N], const QString& name) {
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// The result points into the static table, so it stays valid; null means the name is not the
// station's own.
const StationOwn* stationOwnNamed(const QString& name) {
    for (const StationOwn& own : stationOwn)
        if (name == QLatin1String(own.name))
            return &own;
    return nullptr;
}

// The set a name is in decides the JSON type its member must have: true or false for a switch, a
// string or a number for an option with a value.
struct Accepted {
    QSet<QString> withValue;
    QSet<QString> switches;
};

// The sets are derived from fpp-measure's own option list, so an option added there becomes a
// member here at once. One that reads a file, starts a program or suits only a map must also be
// entered in the lists above, or the API takes it.
Accepted acceptedOptions(RunOptions::Scope scope) {
    Accepted accepted;
    for (const QCommandLineOption& option : MeasureCommand::options())
        for (const QString& name : option.names()) {
            // Each alias is judged by itself, which is why both "h" and "help" are listed: leaving
            // one out would let it through.
            if (among(notForOneRun, name) || stationOwnNamed(name) ||
                name == QLatin1String(settingsFile))
                continue;
            if (scope == RunOptions::Scope::Run && among(mapMembers, name))
                continue;
            (option.valueName().isEmpty() ? accepted.switches : accepted.withValue).insert(name);
        }
    return accepted;
}

// Both sets are built on the first call, whatever its scope, and kept for the life of the process,
// so the reference may be held.
const Accepted& acceptedIn(RunOptions::Scope scope) {
    static const Accepted run = acceptedOptions(RunOptions::Scope::Run);
    static const Accepted map = acceptedOptions(RunOptions::Scope::Map);
    return scope == RunOptions::Scope::Map ? map : run;
}

// The refusal of a member that is no setting of the scope.
QString refusalOf(const QString& name, RunOptions::Scope scope) {
    // Asked first because the answer depends on the scope: "map-file" in a map is told where the
    // map is kept, in a run only that it is no setting of one run.
    if (const StationOwn* own = stationOwnNamed(name))
        return scope == RunOptions::Scope::Map
                   ? QStringLiteral("\"%1\" is not taken through the API: %2")
                         .arg(name, QLatin1String(own->reason))
                   : QStringLiteral("\"%1\" is not a setting of one run").arg(name);
    if (among(notForOneRun, name) || among(mapMembers, name))
        return QStringLiteral("\"%1\" is not a setting of one run").arg(name);
    if (name == QLatin1String(settingsFile))
        return QStringLiteral("\"%1\" is not taken through the API: give the settings as "
                              "members")
            .arg(name);
    return QStringLiteral("unknown field \"%1\"").arg(name);
}

// A plan through the API is a pattern: a site-list file would be read on
// the server.
std::optional<QString> planProblem(const QJsonObject& object) {
    const QJsonValue plan = object.value(QStringLiteral("plan"));
    // Only a missing member counts as undefined; a JSON null is a value and falls to the pattern
    // check below.
    if (plan.isUndefined())
        return QStringLiteral("\"plan\" is needed for a map: 1, 5, 9, 13, 17, 25 or 49 sites on "
                              "a Circular sample, ROWSxCOLUMNS on a Rectangular one");
    // One count or two joined by x, with blanks allowed: "9", " 3 X 4 " and "3x4" match,
    // "sites.csv" does not. Only the shape is judged, so "7" passes here too.
    static const QRegularExpression pattern(QStringLiteral("^\\s*\\d+(\\s*[xX]\\s*\\d+)?\\s*$"));
    // A number is judged by its text: 9 becomes "9" and matches, 2.5 becomes "2.5" and fails on
    // the point.
    const QString text = plan.isDouble() ? QString::number(plan.toDouble()) : plan.toString();
    if ((!plan.isString() && !plan.isDouble()) || !pattern.match(text).hasMatch())
        return QStringLiteral("\"plan\" must be a pattern of sites (1, 5, 9, 13, 17, 25 or 49, or "
                              "ROWSxCOLUMNS such as \"3x4\"); a site-list file is not read through "
                              "the API");
    return std::nullopt;
}

// A JSON number as a command line writes it: 2 as "2" (a whole number
// option refuses "2.0"), 0.1 as "0.1".
QString numberArgument(double v) {
    // Below 1e15 a double holds whole numbers exactly and the cast to qint64 cannot overflow;
    // larger values take the general form below.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::fromStdString(malvorin::numberText(v));
}

} // namespace

// Appends to out without clearing it and stops at the first refused member, so after a refusal out
// may already hold some options. Use it only when no message is returned.
std::optional<QString> RunOptions::arguments(const QByteArray& body, QStringList& out,
                                             Scope scope) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("The body is no JSON: %1 at offset %2")
            .arg(error.errorString())
            .arg(error.offset);
    // A JSON array is a valid document too, but has no member names. An empty object passes: a run
    // then gets no options at all, while a map is refused for its missing plan.
    if (!document.isObject())
        return QStringLiteral("The body must be a JSON object of settings");
    const Accepted& accepted = acceptedIn(scope);
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString name = it.key();
        const QJsonValue value = it.value();
        if (accepted.switches.contains(name)) {
            if (!value.isBool())
                return QStringLiteral("\"%1\" must be true or false").arg(name);
            // A switch has no negative form, so false adds nothing and equals leaving the member
            // out.
            if (value.toBool())
                out << QStringLiteral("--") + name;
            continue;
        }
        if (accepted.withValue.contains(name)) {
            // A string passes unchanged, so "target": "5" and "target": 5 give the same option.
            QString text;
            if (value.isString())
                text = value.toString();
            else if (value.isDouble() && std::isfinite(value.toDouble()))
                text = numberArgument(value.toDouble());
            else
                return QStringLiteral("\"%1\" must be a string or a number").arg(name);
            // Name and value stay one argument, --target=5, so a value that begins with a dash,
            // such as -5, cannot stand as an argument of its own.
            out << QStringLiteral("--") + name + QLatin1Char('=') + text;
            continue;
        }
        return refusalOf(name, scope);
    }
    // Checked after the loop, so an unknown or refused member is reported before a missing plan.
    if (scope == Scope::Map)
        return planProblem(object);
    return std::nullopt;
}

// Works in two stages: arguments() turns the members into options, then a fresh MeasureCommand
// checks them. Either stage can refuse; request is set only when both pass, so callers should test
// it. startedBy is not filled here.
RunOptions::Parsed RunOptions::parse(const QByteArray& body, Scope scope) {
    Parsed parsed;
    QStringList args;
    if (const auto problem = arguments(body, args, scope)) {
        parsed.error = *problem;
        return parsed;
    }
    MeasureCommand command;
    if (const auto problem = command.parse(args)) {
        parsed.error = *problem;
        return parsed;
    }
    RunRequest request;
    request.settings = command.settings();
    request.address = command.address();
    // No address implies a search, so the empty object "{}" asks for one without naming it.
    request.search = command.searches() || command.address().isEmpty();
    request.save = command.saves();
    request.sample = command.sampleName();
    request.operatorName = command.operatorName();
    request.notes = command.notes();
    request.catalogueUrl = command.catalogueUrl();
    request.discovery = command.discovery();
    request.map = command.mapOptions();
    parsed.request = request;
    return parsed;
}

// Works by literal phrases: a message whose wording differs from the table passes through
// unchanged. A change to the map command's texts therefore needs the same change here.
QString RunOptions::withMemberNames(QString message) {
    static const std::pair<const char*, const char*> ways[] = {
        {"run with --new-map", "give \"new-map\": true"},
        {"or give another --map-file", "or give another \"name\""},
        {"(--edge-exclusion)", "(\"edge-exclusion\")"},
        {"(--margin)", "(\"margin\")"},
    };
    for (const auto& [option, member] : ways)
        message.replace(QLatin1String(option), QLatin1String(member));
    return message;
}

namespace {

// The measurement options not at their default, as their members.
void insertOptions(QJsonObject& out, const MeasurementOptions& options) {
    using MeasurementOptionFields::Kind;
    for (const auto& field : MeasurementOptionFields::fields) {
        // What is skipped here is left to the parser's default when the members are read back.
        if (MeasurementOptionFields::atDefault(field, options))
            continue;
        const QString name = QString::fromLatin1(field.option);
        // The kind tells which of the field's member pointers applies; only that one may be
        // followed.
        switch (field.kind) {
        case Kind::FactorMode:
            out.insert(name, Correction::factorModeWord(options.factorMode));
            break;
        case Kind::Switch:
            out.insert(name, options.*field.flag);
            break;
        case Kind::Number:
            out.insert(name, options.*field.number);
            break;
        case Kind::OptionalNumber:
            // Dereferenced without a test, so an empty optional has to count as being at its
            // default above.
            out.insert(name, *(options.*field.optionalNumber));
            break;
        }
    }
}

// A map's plan and what differs from the plan's defaults. The stage command
// and the map's file are the station's own, never a client's.
void insertMap(QJsonObject& out, const MapCommand::Options& map) {
    // A freshly made object supplies the defaults, so the comparisons below follow any change to
    // them.
    const MapCommand::Options defaults;
    // Written even when it equals the default, because a map's scope refuses an object without a
    // plan.
    out.insert(QStringLiteral("plan"), map.plan);
    const std::tuple<const char*, double, double> numbers[] = {
        {"edge-exclusion", map.spec.edgeExclusion, defaults.spec.edgeExclusion},
        {"rotation", map.spec.rotation, defaults.spec.rotation},
        {"margin", map.spec.margin, defaults.spec.margin},
        {"direction", map.direction, defaults.direction}};
    // Exact comparison of doubles is enough: a value nobody changed is the same double as the
    // default.
    for (const auto& [name, value, fallback] : numbers)
        if (value != fallback)
            out.insert(QString::fromLatin1(name), value);
    // Written only when set, since false and absence mean the same to arguments().
    if (map.newMap)
        out.insert(QStringLiteral("new-map"), true);
    if (map.retryFailed)
        out.insert(QStringLiteral("retry-failed"), true);
}

} // namespace

// The inverse of parse(): the names here must stay those of fpp-measure's options, or the object
// is refused when it is sent back.
QJsonObject RunOptions::members(const RunRequest& request) {
    const ProfileSettings& s = request.settings;
    // The settings count SMU, sense and range from 0 and the options from 1, so index 0 is written
    // as 1. The rate index is written as the number of samples it stands for.
    QJsonObject out{{QStringLiteral("connection"), s.connectionType},
                    {QStringLiteral("smu"), s.smuIndex + 1},
                    {QStringLiteral("vsense"), s.vsenseIndex + 1},
                    {QStringLiteral("range"), s.rangeIndex + 1},
                    {QStringLiteral("samples"), qint64(InputLimits::samplesPerPoint(s.rateIndex))},
                    {QStringLiteral("spacing"), s.probeSpacing},
                    {QStringLiteral("target"), s.targetCurrent},
                    {QStringLiteral("vmax"), s.maxVoltage},
                    {QStringLiteral("vinc"), s.voltageIncrement},
                    {QStringLiteral("repeats"), s.repeats},
                    {QStringLiteral("geometry"), s.geometry},
                    {QStringLiteral("length"), s.longSide},
                    {QStringLiteral("width"), s.shortSide},
                    {QStringLiteral("diameter"), s.diameter},
                    {QStringLiteral("thickness"), s.thicknessUm},
                    {QStringLiteral("save-dir"), s.directory},
                    {QStringLiteral("name"), request.sample}};
    if (!request.address.isEmpty())
        out.insert(QStringLiteral("address"), request.address);
    else
        out.insert(QStringLiteral("search"), true);
    // The member is the opposite of the field, so it appears only when save is false.
    if (!request.save)
        out.insert(QStringLiteral("no-save"), true);
    const std::pair<const char*, const QString*> texts[] = {{"operator", &request.operatorName},
                                                            {"notes", &request.notes}};
    for (const auto& [name, text] : texts)
        if (!text->isEmpty())
            out.insert(QString::fromLatin1(name), *text);
    // The defaults a parse of no member gives here: the station's catalogue
    // and the network of its environment.
    // (A station whose own default is refused, a bad FPP_CATALOGUE, names
    // them all.)
    const Parsed none = parse("{}");
    const RunRequest fallback = none.request.value_or(RunRequest{});
    if (request.catalogueUrl != fallback.catalogueUrl)
        out.insert(QStringLiteral("catalogue"), request.catalogueUrl);
    if (request.discovery.broadcast_address != fallback.discovery.broadcast_address)
        out.insert(QStringLiteral("broadcast"),
                   QString::fromStdString(request.discovery.broadcast_address));
    if (request.discovery.discovery_port != fallback.discovery.discovery_port)
        out.insert(QStringLiteral("discovery-port"), request.discovery.discovery_port);
    // These go into the same flat object, where inserting an existing name replaces its value, so
    // no option may share a name with a member above.
    insertOptions(out, s.options);
    // With a map set, the object parses back only in the map scope, as a run refuses "plan".
    if (request.map)
        insertMap(out, *request.map);
    return out;
}
