// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/remote/RunRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// A run's settings as JSON, checked exactly as fpp-measure checks its
// options: each member is the option of that name without its dashes
// ("target": 5 is --target 5, "no-save": true is --no-save), the members
// become the same option list and MeasureCommand parses it, so the messages
// and limits are fpp-measure's own. Members that are no option, that do not
// belong to one run (--help, --json, a map's) or that would read a file on
// the server (--settings) are refused by name.
class RunOptions {
public:
    struct Parsed {
        std::optional<RunRequest> request;
        QString error;
    };
    static Parsed parse(const QByteArray& body);
    // The option list the members stand for, or the message that names the
    // member that is refused.
    static std::optional<QString> arguments(const QByteArray& body, QStringList& out);
};
