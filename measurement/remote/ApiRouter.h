// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/remote/ApiAccess.h"
#include "measurement/remote/ApiRequest.h"
#include "measurement/remote/CatalogueRoutes.h"
#include "measurement/remote/MapRoutes.h"
#include "measurement/request/RunOptions.h"

#include <QString>

class RunQueue;
class RunStarter;

// The routes of the API under /api/v1, on the thread of the run starter:
// every request is checked for access first, then answered from the
// starter (status, runs, stop), the run queue where the front end keeps
// one, or the catalogue. A WebSocket upgrade to
// /api/v1/events that passes the checks is answered 101 for the transport
// to accept.
class ApiRouter {
public:
    ApiRouter(RunStarter& starter, ApiAccess access, QString catalogueUrl);

    ApiResponse handle(const ApiRequest& request);
    // The queue the /api/v1/queue routes drive; none: they answer 404.
    void setQueue(RunQueue* queue) { queue_ = queue; }

    static constexpr char prefix[] = "/api/v1";
    static QByteArray openApiDocument();

    // A start of a run or a map (by the members' scope): 409 while one runs,
    // 400 naming a refused member or the starter's refusal, else 201 with
    // the run's state and its location (`location` followed by its id).
    static ApiResponse start(RunStarter& starter, const ApiRequest& request,
                             RunOptions::Scope scope, const QString& fingerprint,
                             const QString& location);

private:
    ApiResponse route(const ApiRequest& request, const QString& fingerprint);
    ApiResponse startRun(const ApiRequest& request, const QString& fingerprint);
    ApiResponse runRoute(const QString& method, const QStringList& parts);
    ApiResponse stopRun();

    RunStarter& starter_;
    ApiAccess access_;
    CatalogueRoutes catalogue_;
    MapRoutes maps_;
    RunQueue* queue_ = nullptr;
};
