// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/remote/ApiRequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The body of every refusal: {"error": MESSAGE, "status": CODE}.
namespace ApiError {

inline ApiResponse response(int status, const QString& message) {
    ApiResponse r;
    r.status = status;
    r.body = QJsonDocument(QJsonObject{{QStringLiteral("error"), message},
                                       {QStringLiteral("status"), status}})
                 .toJson(QJsonDocument::Compact);
    return r;
}

} // namespace ApiError
