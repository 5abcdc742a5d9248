// SPDX-License-Identifier: MIT
#include "RemoteServer.h"

#include "measurement/request/RunStarter.h"

#include <QHostAddress>
#include <QJsonDocument>

// The members are built in the order the header declares them: router_ and http_ read options_,
// and the request handler uses router_, so options_ and router_ must stay declared before http_.
RemoteServer::RemoteServer(RunStarter& starter, Options options, QObject* parent)
    : QObject(parent), starter_(starter), options_(std::move(options)),
      router_(starter, ApiAccess(options_.access), options_.catalogueUrl),
      http_(std::make_unique<HttpServer>(
          this, [this](const ApiRequest& request) { return router_.handle(request); },
          options_.limits)) {
    router_.setQueue(options_.queue);
    starter_.setEventSink([this](const QJsonObject& event) {
        http_->broadcast(QJsonDocument(event).toJson(QJsonDocument::Compact));
    });
}

RemoteServer::~RemoteServer() {
    // The sink uses http_ through `this`, so it is taken from the starter, which outlives this
    // object, before http_ goes.
    starter_.setEventSink({});
    http_.reset();
}

bool RemoteServer::isLoopback(const QString& address) {
    return QHostAddress(address).isLoopback();
}

std::optional<QString> RemoteServer::listen() {
    // Checked here as well as in a front end's own option parsing, so no caller can open an
    // outside address without the token.
    if (!isLoopback(options_.address) && !options_.access.tokenRequired)
        return QStringLiteral("%1 is reachable from other computers: it needs the token")
            .arg(options_.address);
    return http_->listen(options_.address, options_.port);
}

QString RemoteServer::origin() const {
    return QStringLiteral("http://%1:%2").arg(options_.address).arg(port());
}
