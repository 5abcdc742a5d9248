// SPDX-License-Identifier: MIT
#include "MapRoutes.h"

#include "measurement/cli/MapCommand.h"
#include "measurement/map/MapPlan.h"
#include "measurement/map/MapSession.h"
#include "measurement/remote/ApiError.h"
#include "measurement/remote/ApiRouter.h"
#include "measurement/request/RunOptions.h"
#include "measurement/request/RunStarter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

// Answers the map requests of the API, from a path already split into its parts. The first part,
// the number of parts and the method choose the answer: a start is handed on to ApiRouter, a state
// is looked up in the starter by id, and a plan is worked out from the request's body alone. Only
// a start or a state involves the starter, so a plan can be asked for without touching a run.
constexpr char maps[] = "maps";
constexpr char planPath[] = "plan";

using ApiError::json;
using ApiError::wrongMethod;

QString mapPath(const QString& id) {
    return QStringLiteral("/api/v1/maps/") + id;
}

} // namespace

// An empty list gives an empty head here and is not taken. Paths of any depth below maps are
// taken, so handle() must answer the ones it does not know; plan is taken only when it stands
// alone.
bool MapRoutes::takes(const QStringList& parts) {
    const QString head = parts.value(0);
    return head == QLatin1String(maps) || (head == QLatin1String(planPath) && parts.size() == 1);
}

ApiResponse MapRoutes::handle(const ApiRequest& request, const QStringList& parts,
                              const QString& fingerprint) {
    const QString& method = request.method;
    const bool post = method == QLatin1String("POST");
    // From here on the first part is assumed to be maps and is not compared again, so takes() must
    // have accepted the parts first.
    if (parts.value(0) == QLatin1String(planPath))
        return post ? plan(request.body) : wrongMethod(method, QStringLiteral("/api/v1/plan"));
    if (parts.size() == 1)
        return post ? start(request, fingerprint)
                    : wrongMethod(method, QStringLiteral("/api/v1/maps"));
    if (parts.size() == 2) {
        if (method != QLatin1String("GET"))
            return wrongMethod(method, mapPath(parts[1]));
        return state(parts[1]);
    }
    return ApiError::response(
        404, QStringLiteral("No such path /api/v1/%1").arg(parts.join(QLatin1Char('/'))));
}

ApiResponse MapRoutes::start(const ApiRequest& request, const QString& fingerprint) {
    return ApiRouter::start(starter_, request, RunOptions::Scope::Map, fingerprint,
                            mapPath(QString()));
}

ApiResponse MapRoutes::state(const QString& id) const {
    const auto run = starter_.run(id);
    // The starter's runs can be of another kind; the id of such a run gets the same 404 as an
    // unknown one.
    if (!run || run->value(QStringLiteral("kind")) != QLatin1String("map"))
        return ApiError::response(404, QStringLiteral("No map %1").arg(id));
    return json(200, *run);
}

// The sites of the plan for the sample of the settings, with each site's
// factor, and whether the probe fits at every one: nothing is measured and
// no file is read or written.
ApiResponse MapRoutes::plan(const QByteArray& body) {
    const RunOptions::Parsed parsed = RunOptions::parse(body, RunOptions::Scope::Map);
    if (!parsed.request)
        return ApiError::response(400, parsed.error);
    const RunRequest& request = *parsed.request;
    // Relies on a parse with Scope::Map to have filled in the map options whenever it yields a
    // request.
    const MapCommand::Options& options = *request.map;
    const SampleShape shape = MapCommand::shapeOf(request.settings);
    const PlanOutcome planned = MapPlan::fromSpec(options.plan, shape, options.spec);
    if (!planned.ok())
        return ApiError::response(
            400, RunOptions::withMemberNames(MapCommand::withOptionNames(planned.error)));
    // Checked before the session is built, so the work per site stays bounded; exactly siteLimit
    // sites still pass.
    if (planned.sites.size() > std::size_t(MapSession::siteLimit))
        return ApiError::response(400, QStringLiteral("The plan has %1 sites; a map has at most %2")
                                           .arg(planned.sites.size())
                                           .arg(MapSession::siteLimit));
    const MapSession session(shape, planned.sites, request.settings.probeSpacing, options.direction,
                             options.plan);
    QJsonArray sites;
    // JSON has no number for NaN or infinity, so a site without a finite factor stays in the list
    // with null.
    for (const MapSession::SiteResult& r : session.sites())
        sites.append(QJsonObject{{QStringLiteral("label"), r.site.label},
                                 {QStringLiteral("x"), r.site.x},
                                 {QStringLiteral("y"), r.site.y},
                                 {QStringLiteral("factor"), std::isfinite(r.factor)
                                                                ? QJsonValue(r.factor)
                                                                : QJsonValue(QJsonValue::Null)}});
    // A problem does not refuse the plan: the answer is still 200 with every site, and the client
    // has to look at the problem member, null when there is none.
    const auto problem = session.planProblem();
    return json(200,
                {{QStringLiteral("plan"), options.plan},
                 {QStringLiteral("count"), int(sites.size())},
                 {QStringLiteral("sites"), sites},
                 {QStringLiteral("problem"), problem ? QJsonValue(RunOptions::withMemberNames(
                                                           MapCommand::withOptionNames(*problem)))
                                                     : QJsonValue(QJsonValue::Null)}});
}
