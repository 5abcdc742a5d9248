// SPDX-License-Identifier: MIT
#include "QueueRoutes.h"

#include "measurement/queue/RunQueue.h"
#include "measurement/remote/ApiError.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <cmath>

namespace {

// Builds the success answers of these routes; refusals go through ApiError instead, so their form
// is decided in one place.
ApiResponse json(int status, const QJsonObject& body) {
    ApiResponse r;
    r.status = status;
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

// Both values go into a single arg call, so a "%2" inside the client's method text is not taken
// for a placeholder.
ApiResponse wrongMethod(const QString& method, const QString& path) {
    return ApiError::response(405, QStringLiteral("%1 is not taken by %2").arg(method, path));
}

// The body as an object of the members `allowed`; an empty body is an
// empty object. The refusal names what is wrong.
std::optional<ApiResponse> bodyObject(const QByteArray& body, const QStringList& allowed,
                                      QJsonObject& out) {
    // Leaves `out` as the caller made it, so a route that needs a member must still check for it:
    // add then refuses the absent "options", move the absent "index".
    if (body.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return ApiError::response(400, QStringLiteral("The body is no JSON: %1 at offset %2")
                                           .arg(error.errorString())
                                           .arg(error.offset));
    if (!document.isObject())
        return ApiError::response(400, QStringLiteral("The body must be a JSON object"));
    // `out` is filled before the names are checked, so callers must not use it once a refusal has
    // come back.
    out = document.object();
    // With an empty `allowed`, as run, pause and skip pass it, "{}" is accepted and the first
    // member of any other object is refused.
    for (auto it = out.begin(); it != out.end(); ++it)
        if (!allowed.contains(it.key()))
            return ApiError::response(400, QStringLiteral("unknown field \"%1\"").arg(it.key()));
    return std::nullopt;
}

// Gives the path under which route() finds the item again: id "7" becomes "/api/v1/queue/7".
QString itemPath(const QString& id) {
    return QStringLiteral("/api/v1/queue/") + id;
}

} // namespace

// Answers with the queue as it stands after the change, so a client sees the new order and states
// without a second GET.
ApiResponse QueueRoutes::queueAnswer(int status) const {
    return json(status, queue_.toJson());
}

// Dispatches on the number of parts: one is the queue itself, two with "run" or "pause" are the
// queue's own actions, and the rest is looked up as an item. The words are tested before any id,
// so an item with the id "run" could not be reached by its two-part path.
ApiResponse QueueRoutes::route(const ApiRequest& request, const QStringList& parts,
                               const QString& fingerprint) {
    const QString& method = request.method;
    // value(1) gives an empty string when the path is "queue" alone, where at(1) would be out of
    // range.
    const QString what = parts.value(1);
    const bool post = method == QLatin1String("POST");
    if (parts.size() == 1) {
        if (method == QLatin1String("GET"))
            return queueAnswer();
        if (post)
            return add(request.body, fingerprint);
        return wrongMethod(method, QStringLiteral("/api/v1/queue"));
    }
    if (parts.size() == 2 && (what == QLatin1String("run") || what == QLatin1String("pause"))) {
        if (!post)
            return wrongMethod(method, QStringLiteral("/api/v1/queue/") + what);
        // Nothing is read from this object; it exists so that bodyObject can refuse a body with
        // members before the queue is touched.
        QJsonObject none;
        if (const auto refused = bodyObject(request.body, {}, none))
            return *refused;
        if (what == QLatin1String("run"))
            queue_.runAll();
        else
            queue_.pauseAfterCurrent();
        return queueAnswer();
    }
    return item(method, parts, request.body);
}

// Checks the request's form and the queue's room first, then leaves the options themselves to
// RunQueue::add, whose error text is passed on. Answers 201 with the new item.
ApiResponse QueueRoutes::add(const QByteArray& body, const QString& fingerprint) {
    QJsonObject object;
    if (const auto refused =
            bodyObject(body, {QStringLiteral("kind"), QStringLiteral("options")}, object))
        return *refused;
    // Only an absent "kind" defaults to a run. A null or a number is not undefined: toString()
    // makes it an empty string, which goes to kindOf like any other word.
    const QJsonValue kindValue = object.value(QStringLiteral("kind"));
    const auto kind = kindValue.isUndefined() ? std::optional(QueueItem::Kind::Run)
                                              : QueueItem::kindOf(kindValue.toString());
    if (!kind)
        return ApiError::response(400, QStringLiteral("\"kind\" must be \"run\" or \"map\""));
    const QJsonValue options = object.value(QStringLiteral("options"));
    if (!options.isObject())
        return ApiError::response(400,
                                  QStringLiteral("\"options\" must be a JSON object of settings"));
    // Tested apart from queue_.add so that a full queue is a 409, a conflict the client can clear
    // by removing items, and not the 400 of bad options. A queue already holding maxItems is
    // refused, one holding maxItems - 1 takes one more.
    if (queue_.items().size() >= std::size_t(RunQueue::maxItems))
        return ApiError::response(409, QStringLiteral("The queue holds %1 items, the most it "
                                                      "takes; remove some first")
                                           .arg(RunQueue::maxItems));
    // An empty fingerprint means a loopback client without a token; the item then carries the
    // addedByLoopback text, so its origin is never blank.
    const RunQueue::Added added = queue_.add(
        *kind, options.toObject(),
        fingerprint.isEmpty() ? QString::fromLatin1(RunQueue::addedByLoopback) : fingerprint);
    // An empty id is how the queue reports that it refused the options; `error` then holds the
    // reason.
    if (added.id.isEmpty())
        return ApiError::response(400, added.error);
    QJsonObject answer = queue_.item(added.id)->toJson();
    answer.insert(QStringLiteral("location"), itemPath(added.id));
    return json(201, answer);
}

// Finds the item before anything else, so remove, move and skip may use queue_.item(id) without a
// null check. They must only be reached through here.
ApiResponse QueueRoutes::item(const QString& method, const QStringList& parts,
                              const QByteArray& body) {
    const QString id = parts.value(1);
    const QueueItem* found = queue_.item(id);
    // Three parts are the longest path taken: "queue", the id and an action.
    if (!found || parts.size() > 3)
        return ApiError::response(404, QStringLiteral("No queue item %1").arg(id));
    const QString what = parts.value(2);
    if (what.isEmpty()) {
        if (method == QLatin1String("GET"))
            return json(200, found->toJson());
        if (method == QLatin1String("DELETE"))
            return remove(id);
        return wrongMethod(method, itemPath(id));
    }
    // The action is checked before the method, so an unknown action is a 404 with any method,
    // while GET on "move" or "skip" is a 405.
    if (what != QLatin1String("move") && what != QLatin1String("skip"))
        return ApiError::response(404,
                                  QStringLiteral("No such path %1/%2").arg(itemPath(id), what));
    if (method != QLatin1String("POST"))
        return wrongMethod(method, itemPath(id) + QLatin1Char('/') + what);
    if (what == QLatin1String("move"))
        return move(id, body);
    QJsonObject none;
    if (const auto refused = bodyObject(body, {}, none))
        return *refused;
    return skip(id);
}

ApiResponse QueueRoutes::remove(const QString& id) {
    // A running item stays in the list until its run has ended; skip is the way to stop it.
    if (queue_.item(id)->state == QueueItem::State::Running)
        return ApiError::response(
            409, QStringLiteral("Queue item %1 is running; skip it to stop its run").arg(id));
    queue_.remove(id);
    return queueAnswer();
}

ApiResponse QueueRoutes::move(const QString& id, const QByteArray& body) {
    QJsonObject object;
    if (const auto refused = bodyObject(body, {QStringLiteral("index")}, object))
        return *refused;
    const QJsonValue index = object.value(QStringLiteral("index"));
    const int last = int(queue_.items().size()) - 1;
    // The default of -1 stands for a value that is no number. The range is tested on the double,
    // before the cast to int, so 1e12 is refused and never overflows. With four items `last` is 3:
    // 0 and 3 pass, while 4, 1.5 and -1 are refused.
    const double n = index.toDouble(-1);
    if (!index.isDouble() || n != std::trunc(n) || n < 0 || n > last)
        return ApiError::response(
            400, QStringLiteral("\"index\" must be a whole number from 0 to %1").arg(last));
    queue_.move(id, int(n));
    return queueAnswer();
}

ApiResponse QueueRoutes::skip(const QString& id) {
    // The state is copied before the skip, because the status below depends on what the item was
    // doing when the request came.
    const QueueItem::State state = queue_.item(id)->state;
    // pending() has to hold for a running item as well as a waiting one, or the 202 below could
    // not be reached.
    if (!queue_.item(id)->pending())
        return ApiError::response(409, QStringLiteral("Queue item %1 has ended already (%2)")
                                           .arg(id, QueueItem::stateName(state)));
    queue_.skip(id);
    // A running item is skipped once its run has ended.
    return queueAnswer(state == QueueItem::State::Running ? 202 : 200);
}
