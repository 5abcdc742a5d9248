// SPDX-License-Identifier: MIT
#include "RunOptions.h"

#include "malvorin/NumberText.h"
#include "measurement/cli/MeasureCommand.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <cmath>

namespace {

// Options of fpp-measure that are no part of one run's settings.
const char* const notForOneRun[] = {
    "h",      "help",      "version",      "json",     "plan",    "edge-exclusion", "rotation",
    "margin", "direction", "site-command", "map-file", "new-map", "retry-failed"};

// A settings file is read on the server: its messages would show a line of
// any file the server's user may read to whoever asks.
constexpr char settingsFile[] = "settings";

// Option names without dashes, split by the kind of JSON value they take: `withValue` a string or
// number, `switches` a boolean.
struct Accepted {
    QSet<QString> withValue;
    QSet<QString> switches;
};

// Derives the accepted names from fpp-measure's own option list, so an option added there is taken
// here too unless notForOneRun names it. An option that must not be reachable through the API has
// to be added to that list.
Accepted acceptedOptions() {
    QSet<QString> refused;
    for (const char* name : notForOneRun)
        refused.insert(QString::fromLatin1(name));
    Accepted accepted;
    for (const QCommandLineOption& option : MeasureCommand::options())
        for (const QString& name : option.names()) {
            // Tested for each name of an option, so a short form left out of the refused names
            // would stay usable.
            if (refused.contains(name) || name == QLatin1String(settingsFile))
                continue;
            (option.valueName().isEmpty() ? accepted.switches : accepted.withValue).insert(name);
        }
    return accepted;
}

// Serves the wording of the refusal only: the name is a real option, just not one for a single
// run.
bool notForOneRunName(const QString& name) {
    for (const char* n : notForOneRun)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// A JSON number as a command line writes it: 2 as "2" (a whole number
// option refuses "2.0"), 0.1 as "0.1".
QString numberArgument(double v) {
    // Below 1e15 a double holds whole numbers exactly and the cast to qint64 cannot overflow. 1e15
    // and above, and fractions, go to numberText.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::fromStdString(malvorin::numberText(v));
}

} // namespace

// Returns nothing on success. On a refusal `out` may already hold the members before the bad one,
// so it must be dropped.
std::optional<QString> RunOptions::arguments(const QByteArray& body, QStringList& out) {
    QJsonParseError error;
    // An empty body is a parse error here, so a run with no settings of its own needs "{}".
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("The body is no JSON: %1 at offset %2")
            .arg(error.errorString())
            .arg(error.offset);
    if (!document.isObject())
        return QStringLiteral("The body must be a JSON object of settings");
    // Built on the first call and kept, as the option list is the same for every request.
    static const Accepted accepted = acceptedOptions();
    const QJsonObject object = document.object();
    // QJsonObject goes through its keys in sorted order, so with several bad members the one named
    // is the first by key, not by place in the body.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString name = it.key();
        const QJsonValue value = it.value();
        if (accepted.switches.contains(name)) {
            if (!value.isBool())
                return QStringLiteral("\"%1\" must be true or false").arg(name);
            // A false switch adds nothing, which is the same as leaving the member out; there is
            // no option text for "off".
            if (value.toBool())
                out << QStringLiteral("--") + name;
            continue;
        }
        if (accepted.withValue.contains(name)) {
            QString text;
            if (value.isString())
                text = value.toString();
            else if (value.isDouble() && std::isfinite(value.toDouble()))
                text = numberArgument(value.toDouble());
            else
                return QStringLiteral("\"%1\" must be a string or a number").arg(name);
            // Name and value form one argument, so a value that starts with a dash, such as -5, is
            // not read as an option of its own.
            out << QStringLiteral("--") + name + QLatin1Char('=') + text;
            continue;
        }
        // Neither set holds these names, so they would be refused anyway; the checks only choose a
        // message that says why.
        if (notForOneRunName(name))
            return QStringLiteral("\"%1\" is not a setting of one run").arg(name);
        if (name == QLatin1String(settingsFile))
            return QStringLiteral("\"%1\" is not taken through the API: give the settings as "
                                  "members")
                .arg(name);
        return QStringLiteral("unknown field \"%1\"").arg(name);
    }
    return std::nullopt;
}

// Fills exactly one of the two: `request` when both steps pass, otherwise `error`, from the member
// check or from MeasureCommand.
RunOptions::Parsed RunOptions::parse(const QByteArray& body) {
    Parsed parsed;
    QStringList args;
    if (const auto problem = arguments(body, args)) {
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
    // Without an address there is nothing to connect to, so the instrument is searched for even if
    // the search was not asked for.
    request.search = command.searches() || command.address().isEmpty();
    request.save = command.saves();
    request.sample = command.sampleName();
    request.operatorName = command.operatorName();
    request.notes = command.notes();
    request.catalogueUrl = command.catalogueUrl();
    request.discovery = command.discovery();
    parsed.request = request;
    return parsed;
}
