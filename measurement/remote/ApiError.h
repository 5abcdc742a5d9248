// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/remote/ApiRequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The answers every route gives: a JSON body, and the body of every
// refusal, {"error": MESSAGE, "status": CODE}.
namespace ApiError {

inline ApiResponse json(int status, const QJsonObject& body) {
    ApiResponse r;
    r.status = status;
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

inline ApiResponse response(int status, const QString& message) {
    ApiResponse r;
    r.status = status;
    r.body = QJsonDocument(QJsonObject{{QStringLiteral("error"), message},
                                       {QStringLiteral("status"), status}})
                 .toJson(QJsonDocument::Compact);
    return r;
}

inline ApiResponse wrongMethod(const QString& method, const QString& path) {
    return response(405, QStringLiteral("%1 is not taken by %2").arg(method, path));
}

} // namespace ApiError
