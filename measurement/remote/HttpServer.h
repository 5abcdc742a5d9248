// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/remote/ApiRequest.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// HTTP/1.1 and WebSocket on one listening socket, through Boost.Beast on a
// thread of its own. Each request is parsed there with bounded sizes, then
// handed to `handle` on the Qt thread of `context` (the API's thread); the
// answer goes back to the socket's thread. A request that cannot be parsed,
// or whose body is too large, is answered 400 there and the connection closed.
// A 101 answer makes the connection a WebSocket that receives every
// broadcast() from then on.
class HttpServer {
public:
    struct Limits {
        std::size_t body = 64 * 1024;
        std::size_t header = 8 * 1024;
        int connections = 32; // at once, WebSockets among them
        int webSockets = 8;
        int requestsPerConnection = 1000;
        int idleSeconds = 30; // a request must arrive whole within this
    };
    using Handler = std::function<ApiResponse(const ApiRequest&)>;

    HttpServer(QObject* context, Handler handle, Limits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on address:port (port 0: any free one); the reason when it cannot.
    std::optional<QString> listen(const QString& address, quint16 port);
    quint16 port() const;

    // Sends the text to every WebSocket client, in the order of the calls.
    void broadcast(const QByteArray& text);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};
