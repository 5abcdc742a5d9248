// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// One HTTP request as the API sees it: the transport has parsed it and kept
// only what the routes and the access checks read.
struct ApiRequest {
    QString method;           // "GET", "POST", ...
    QString target;           // path with the query, "/api/v1/runs?limit=5"
    QByteArray authorization; // the Authorization header, empty when absent
    QByteArray origin;        // the Origin header, empty when absent
    bool hasOrigin = false;
    bool upgrade = false; // a WebSocket upgrade
    QByteArray body;
};

// The answer: a status and a JSON body (empty for 101).
struct ApiResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool bearerChallenge = false; // a 401 that names the Bearer scheme
};
