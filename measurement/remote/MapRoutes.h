// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/remote/ApiRequest.h"

#include <QString>
#include <QStringList>

class RunStarter;

// The map routes under /api/v1: start a map (the run's members and the
// map's, checked as fpp-measure checks its options), a map's state, and the
// sites a plan gives without measuring them.
class MapRoutes {
public:
    explicit MapRoutes(RunStarter& starter) : starter_(starter) {}

    // Whether the path (its parts after /api/v1) is a map route.
    static bool takes(const QStringList& parts);
    ApiResponse handle(const ApiRequest& request, const QStringList& parts,
                       const QString& fingerprint);

private:
    ApiResponse start(const ApiRequest& request, const QString& fingerprint);
    ApiResponse state(const QString& id) const;
    static ApiResponse plan(const QByteArray& body);

    RunStarter& starter_;
};
