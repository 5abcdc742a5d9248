// SPDX-License-Identifier: MIT
#include "QueueRequest.h"

#include <QJsonDocument>

RunOptions::Parsed QueueRequest::of(QueueItem::Kind kind, const QJsonObject& options) {
    // A map's members are the run's and the plan's, as POST /api/v1/maps
    // takes them; the parse sets the request's map part.
    const RunOptions::Scope scope =
        kind == QueueItem::Kind::Map ? RunOptions::Scope::Map : RunOptions::Scope::Run;
    return RunOptions::parse(QJsonDocument(options).toJson(QJsonDocument::Compact), scope);
}
