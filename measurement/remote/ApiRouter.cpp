// SPDX-License-Identifier: MIT
#include "ApiRouter.h"

#include "measurement/remote/ApiError.h"
#include "measurement/remote/QueueRoutes.h"
#include "measurement/request/RunOptions.h"
#include "measurement/request/RunStarter.h"

#include <QFile>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace {

using ApiError::json;
using ApiError::wrongMethod;

} // namespace

// Turns a request into a response in two stages: handle asks access_ for a decision, and only an
// admitted request reaches route, which splits the path and picks a branch by its first segment.
// Branches with a few fixed words come first, then runs, the queue, the maps and the catalogue,
// and whatever is left gets a 404. Runs are started, described and stopped through starter_, which
// is held by reference and must outlive the router. The static start holds the start sequence
// apart from any router, so it needs its starter, scope and location passed in.
ApiRouter::ApiRouter(RunStarter& starter, ApiAccess access, QString catalogueUrl)
    : starter_(starter), access_(std::move(access)), catalogue_(std::move(catalogueUrl)),
      maps_(starter) {}

QByteArray ApiRouter::openApiDocument() {
    // Registers the compiled-in resource by hand, because a linker may drop its initializer from a
    // static library and the open below would then fail.
    Q_INIT_RESOURCE(remote);
    QFile file(QStringLiteral(":/api/openapi.json"));
    // A resource that cannot be opened gives an empty array, not an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ApiResponse ApiRouter::handle(const ApiRequest& request) {
    // A decision with a refusal ends the request here. Otherwise its fingerprint travels on, so
    // that a started run can name who asked for it.
    const ApiAccess::Decision decision = access_.check(request);
    if (decision.refusal)
        return *decision.refusal;
    return route(request, decision.fingerprint);
}

ApiResponse ApiRouter::route(const ApiRequest& request, const QString& fingerprint) {
    const QUrl url(request.target);
    // The path is decoded before it is split, so an encoded slash separates segments just as a
    // plain one does.
    const QString path = url.path(QUrl::FullyDecoded);
    const QString method = request.method;
    // The slash after the prefix is part of the test: without it /api/v10/status would pass as a
    // path of this API.
    if (!path.startsWith(QLatin1String(prefix) + QLatin1Char('/')))
        return ApiError::response(404, QStringLiteral("No such path %1; the API is under %2")
                                           .arg(path, QLatin1String(prefix)));
    // sizeof counts the closing null, so 8 - 1 = 7 characters are cut: /api/v1/runs/5 leaves
    // /runs/5, which gives "runs" and "5". Doubled and trailing slashes add no segment.
    const QStringList parts =
        path.mid(int(sizeof(prefix)) - 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // value() gives an empty string when nothing follows the prefix, where an index would be out
    // of range.
    const QString head = parts.value(0);
    if (parts.size() == 1 && head == QLatin1String("events")) {
        if (method != QLatin1String("GET"))
            return wrongMethod(method, path);
        if (!request.upgrade)
            return ApiError::response(
                400, QStringLiteral("%1 is a WebSocket: ask for an upgrade").arg(path));
        ApiResponse r;
        r.status = 101;
        return r;
    }
    if (parts.size() == 1 && head == QLatin1String("openapi.json")) {
        if (method != QLatin1String("GET"))
            return wrongMethod(method, path);
        ApiResponse r;
        r.body = openApiDocument();
        return r;
    }
    if (parts.size() == 1 && head == QLatin1String("status")) {
        if (method != QLatin1String("GET"))
            return wrongMethod(method, path);
        return json(200, starter_.status());
    }
    if (parts.size() == 1 && head == QLatin1String("stop")) {
        if (method != QLatin1String("POST"))
            return wrongMethod(method, path);
        return stopRun();
    }
    if (head == QLatin1String("runs")) {
        if (parts.size() == 1) {
            if (method != QLatin1String("POST"))
                return wrongMethod(method, path);
            return startRun(request, fingerprint);
        }
        return runRoute(method, parts);
    }
    if (head == QLatin1String("queue")) {
        if (!queue_)
            return ApiError::response(404, QStringLiteral("This station keeps no run queue"));
        return QueueRoutes(*queue_).route(request, parts, fingerprint);
    }
    if (MapRoutes::takes(parts))
        return maps_.handle(request, parts, fingerprint);
    // With "runs" as second segment there are two or three segments here, so parts[2] below is
    // read only when it exists.
    if (head == QLatin1String("catalogue") && parts.value(1) == QLatin1String("runs") &&
        parts.size() <= 3) {
        if (method != QLatin1String("GET"))
            return wrongMethod(method, path);
        return parts.size() == 2 ? catalogue_.list(QUrlQuery(url)) : catalogue_.one(parts[2]);
    }
    return ApiError::response(404, QStringLiteral("No such path %1").arg(path));
}

ApiResponse ApiRouter::startRun(const ApiRequest& request, const QString& fingerprint) {
    return start(starter_, request, RunOptions::Scope::Run, fingerprint,
                 QLatin1String(prefix) + QStringLiteral("/runs/"));
}

ApiResponse ApiRouter::start(RunStarter& starter, const ApiRequest& request,
                             RunOptions::Scope scope, const QString& fingerprint,
                             const QString& location) {
    // A run under way refuses the next before its settings are read.
    if (starter.running())
        return ApiError::response(
            409, QStringLiteral("A run is under way; stop it or wait for its end"));
    const RunOptions::Parsed parsed = RunOptions::parse(request.body, scope);
    if (!parsed.request)
        return ApiError::response(400, parsed.error);
    // The parsed request is copied so that startedBy can be set from the access check, whatever
    // the body held.
    RunRequest run = *parsed.request;
    run.startedBy = fingerprint;
    const RunStarter::Started started = starter.start(run);
    // An empty id marks a refusal. The starter tests for a run under way itself, so busy still has
    // to be told apart from bad settings.
    if (started.id.isEmpty())
        return ApiError::response(started.busy ? 409 : 400, started.refusal);
    QJsonObject body = starter.run(started.id).value_or(QJsonObject{});
    body.insert(QStringLiteral("location"), location + started.id);
    return json(201, body);
}

ApiResponse ApiRouter::runRoute(const QString& method, const QStringList& parts) {
    const QString id = parts.value(1);
    // The run is looked up before the method is tested, so an unknown id gives 404 for every
    // method and sub-path.
    const auto run = starter_.run(id);
    if (!run || parts.size() > 3)
        return ApiError::response(404, QStringLiteral("No run %1").arg(id));
    const QString what = parts.value(2);
    if (what.isEmpty()) {
        if (method != QLatin1String("GET"))
            return wrongMethod(method, QStringLiteral("/api/v1/runs/") + id);
        return json(200, *run);
    }
    if (what == QLatin1String("document")) {
        if (method != QLatin1String("GET"))
            return wrongMethod(method, QStringLiteral("/api/v1/runs/%1/document").arg(id));
        const auto document = starter_.document(id);
        if (!document)
            return ApiError::response(409, QStringLiteral("Run %1 has not ended yet").arg(id));
        return json(200, *document);
    }
    if (what == QLatin1String("stop")) {
        if (method != QLatin1String("POST"))
            return wrongMethod(method, QStringLiteral("/api/v1/runs/%1/stop").arg(id));
        // stop() takes no id and stops whatever is under way, so without this test a late stop for
        // an ended run would hit its successor.
        if (run->value(QStringLiteral("state")).toString() != QLatin1String("running"))
            return json(200, *run); // ended already: nothing to stop
        starter_.stop();
        // The run is read again so that the answer shows the stop request; the earlier copy serves
        // if it is gone.
        return json(202, starter_.run(id).value_or(*run));
    }
    return ApiError::response(404, QStringLiteral("No such path /api/v1/runs/%1/%2").arg(id, what));
}

ApiResponse ApiRouter::stopRun() {
    // 202 says the stop was only asked for and the run may still be ending; 200 says there was
    // nothing to stop.
    const bool stopping = starter_.stop();
    return json(stopping ? 202 : 200, starter_.status());
}
