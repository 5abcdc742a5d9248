// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/request/RunRequest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// A run's settings as JSON, checked exactly as fpp-measure checks its
// options: each member is the option of that name without its dashes
// ("target": 5 is --target 5, "no-save": true is --no-save), the members
// become the same option list and MeasureCommand parses it, so the messages
// and limits are fpp-measure's own. Members that are no option, that do not
// belong to the scope (--help, --json, a map's in a run) or that would read a
// file on the server (--settings) are refused by name.
//
// A map's scope takes the run's members and the map's (plan, edge-exclusion,
// rotation, margin, direction, new-map, retry-failed), "plan" a pattern of
// sites. It never takes a program or a file: the stage command is the
// station's own (fpp-server --site-command), the map is kept as
// "NAME Map.json" in the save folder.
class RunOptions {
public:
    enum class Scope { Run, Map };
    struct Parsed {
        std::optional<RunRequest> request;
        QString error;
    };
    static Parsed parse(const QByteArray& body, Scope scope = Scope::Run);
    // The option list the members stand for, or the message that names the
    // member that is refused.
    static std::optional<QString> arguments(const QByteArray& body, QStringList& out,
                                            Scope scope = Scope::Run);
    // A map's refusal in the words of a client of the API: the members that
    // change it, not fpp-measure's options (the map file follows the
    // sample's "name").
    static QString withMemberNames(QString message);
    // The members that parse back to the same request: the instrument
    // settings, the sample and where the run goes always; the operator,
    // notes, catalogue, network and measurement options where they differ
    // from their defaults; a map's plan and its choices where a map is set.
    // Who started it is no option and is left out.
    static QJsonObject members(const RunRequest& request);
};
