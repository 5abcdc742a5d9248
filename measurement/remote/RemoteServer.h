// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/remote/ApiAccess.h"
#include "measurement/remote/ApiRouter.h"
#include "measurement/remote/HttpServer.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class RunQueue;
class RunStarter;

// The local API of a front end that measures: the routes over the run
// starter it is given, served over HTTP with the run's events on the
// WebSocket. fpp-server makes one over its own engine; the window can make
// one over the engine it shows. Lives on the starter's thread.
class RemoteServer : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString address = QStringLiteral("127.0.0.1");
        quint16 port = 8890;
        ApiAccess::Options access;
        QString catalogueUrl;
        HttpServer::Limits limits;
        // The queue the /api/v1/queue routes drive, if the front end keeps one.
        RunQueue* queue = nullptr;
    };

    RemoteServer(RunStarter& starter, Options options, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Starts listening; the reason when it cannot.
    std::optional<QString> listen();
    quint16 port() const { return http_->port(); }
    // The queue the routes drive from now on (none: they answer 404).
    void setQueue(RunQueue* queue) { router_.setQueue(queue); }
    // "http://ADDRESS:PORT"
    QString origin() const;

    // Whether the address is on this computer alone (127.0.0.0/8, ::1):
    // any other needs a token.
    static bool isLoopback(const QString& address);

private:
    RunStarter& starter_;
    Options options_;
    ApiRouter router_;
    std::unique_ptr<HttpServer> http_;
};
