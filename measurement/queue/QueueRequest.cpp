// SPDX-License-Identifier: MIT
#include "QueueRequest.h"

#include <QJsonDocument>

namespace {

// SEAM (maps): a map's members (the plan and its choices beside the run's
// settings) are parsed by the map routes' parser, which sets the request's
// map part. Until RunOptions takes a map's members this station refuses
// every map item by name; replace the body with that parse.
RunOptions::Parsed mapRequest(const QJsonObject&) {
    RunOptions::Parsed refused;
    refused.error = QString::fromLatin1(QueueRequest::noMaps);
    return refused;
}

} // namespace

RunOptions::Parsed QueueRequest::of(QueueItem::Kind kind, const QJsonObject& options) {
    if (kind == QueueItem::Kind::Map)
        return mapRequest(options);
    return RunOptions::parse(QJsonDocument(options).toJson(QJsonDocument::Compact));
}
