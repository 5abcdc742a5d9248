// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

namespace fpp::test {

// A blocking HTTP/1.1 client for the API's contract tests, on 127.0.0.1
// only: one request a connection, the answer read whole.
struct ApiReply {
    int status = 0;
    QByteArray body;
    QByteArray wwwAuthenticate;
    QJsonObject json() const;
};

class ApiClient {
public:
    explicit ApiClient(int port) : port_(port) {}
    void setToken(const QByteArray& token) { token_ = token; }

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    ApiReply request(const QByteArray& method, const QByteArray& target,
                     const QByteArray& body = {}, const Headers& headers = {}) const;
    ApiReply get(const QByteArray& target) const { return request("GET", target); }
    ApiReply post(const QByteArray& target, const QByteArray& body = {}) const {
        return request("POST", target, body);
    }
    // What a client that writes bytes of its own gets back (raw HTTP).
    QByteArray raw(const QByteArray& bytes) const;
    int port() const { return port_; }
    QByteArray token() const { return token_; }

private:
    int port_;
    QByteArray token_;
};

// The WebSocket event stream, read on a thread of its own into a queue.
class EventStream {
public:
    // Throws std::runtime_error when the upgrade is refused.
    EventStream(int port, const QByteArray& token = {});
    ~EventStream();
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // The next event, or nothing when none came within timeoutMs.
    std::optional<QJsonObject> next(int timeoutMs = 20000);
    // Events up to and with the first of `type`; stops early on a timeout.
    QList<QJsonObject> until(const QString& type, int timeoutMs = 60000);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace fpp::test
