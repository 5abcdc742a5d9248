// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/remote/ApiRequest.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

class RunQueue;

// The run queue through the API, under /api/v1/queue: the list, add,
// remove, move, skip, run all and pause. Bodies are JSON objects whose
// members are named by the route; any other member is refused by name.
class QueueRoutes {
public:
    explicit QueueRoutes(RunQueue& queue) : queue_(queue) {}

    // `parts` are the path's parts after /api/v1 ("queue", ...); who asked
    // is the fingerprint of the request's token, empty for a loopback
    // client without one.
    ApiResponse route(const ApiRequest& request, const QStringList& parts,
                      const QString& fingerprint);

private:
    ApiResponse add(const QByteArray& body, const QString& fingerprint);
    ApiResponse item(const QString& method, const QStringList& parts, const QByteArray& body);
    ApiResponse move(const QString& id, const QByteArray& body);
    ApiResponse skip(const QString& id);
    ApiResponse remove(const QString& id);
    ApiResponse queueAnswer(int status = 200) const;

    RunQueue& queue_;
};
