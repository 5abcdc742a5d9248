// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>

// The window's local API as a client on this computer sees it: requests to
// 127.0.0.1 through Qt's own client, answered while the window's event loop
// runs (the API is answered on the window's thread).
class LoopbackApi {
public:
    // timeoutMs: how long an answer is waited for.
    explicit LoopbackApi(int port, int timeoutMs = 30000);

    struct Reply {
        int status = 0; // 0: no answer (nothing listens)
        QJsonObject json;
        QString error;
        bool refused = false; // nothing listened: the connection was refused
    };
    Reply get(const QString& path);
    Reply post(const QString& path, const QJsonObject& body = {});
    void setToken(const QByteArray& token) { token_ = token; }

private:
    Reply send(const QByteArray& method, const QString& path, const QByteArray& body);
    int port_;
    int timeoutMs_;
    QByteArray token_;
    QNetworkAccessManager manager_;
};
