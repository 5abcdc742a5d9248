// SPDX-License-Identifier: MIT
#include "ApiClient.h"

// clang-format off
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
// clang-format on

#include <QElapsedTimer>
#include <QJsonDocument>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace fpp::test {

// A body that is empty, malformed or not a JSON object comes back as an empty object, so a lookup
// in it gives an undefined value instead of an error.
QJsonObject ApiReply::json() const {
    return QJsonDocument::fromJson(body).object();
}

// Each call has its own io_context and connection and only reads port_ and token_, so two threads
// may call it at once while nobody calls setToken. A failed connect, write or read returns the
// reply with status still 0.
ApiReply ApiClient::request(const QByteArray& method, const QByteArray& target,
                            const QByteArray& body, const Headers& headers) const {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(std::chrono::seconds(30));
    ApiReply reply; // status 0: no answer (refused, or closed unanswered)
    beast::error_code ec;
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), std::uint16_t(port_)), ec);
    if (ec)
        return reply;
    http::request<http::string_body> req(http::string_to_verb(method.toStdString()),
                                         target.toStdString(), 11);
    req.set(http::field::host, "127.0.0.1");
    if (!token_.isEmpty())
        req.set(http::field::authorization, ("Bearer " + token_).toStdString());
    // set() replaces a field of the same name, so a caller's header overrides the host or bearer
    // token above, and the last of two duplicates wins. Content-Type is set afterwards and
    // overrides the caller's.
    for (const auto& [name, value] : headers)
        req.set(name.toStdString(), value.toStdString());
    if (!body.isEmpty() || method == "POST") {
        req.set(http::field::content_type, "application/json");
        req.body() = body.toStdString();
    }
    req.keep_alive(false);
    // Works out Content-Length from the body, so it must come after the body is set.
    req.prepare_payload();
    http::write(stream, req, ec);
    if (ec)
        return reply;
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res, ec);
    if (ec)
        return reply;
    reply.status = int(res.result_int());
    reply.body = QByteArray::fromStdString(res.body());
    const auto it = res.find(http::field::www_authenticate);
    if (it != res.end())
        reply.wwwAuthenticate = QByteArray(it->value().data(), int(it->value().size()));
    return reply;
}

// Unlike request(), a failed connect throws here. The answer has no parsed length, so reading goes
// on until the server closes the connection or the read fails.
QByteArray ApiClient::raw(const QByteArray& bytes) const {
    net::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), std::uint16_t(port_)));
    beast::error_code ec;
    net::write(socket, net::buffer(bytes.constData(), std::size_t(bytes.size())), ec);
    std::string in;
    char chunk[4096];
    for (;;) {
        const std::size_t n = socket.read_some(net::buffer(chunk), ec);
        // Appended before the error check; a failed read gives n = 0 and adds nothing.
        in.append(chunk, n);
        if (ec)
            break;
    }
    return QByteArray::fromStdString(in);
}

// The lock guards events and closed, which the reader thread shares with next(). io is declared
// before ws because ws is built on it.
struct EventStream::Impl {
    net::io_context io;
    websocket::stream<tcp::socket> ws{io};
    std::thread reader;
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<QJsonObject> events;
    bool closed = false;
    std::string authorization;
};

// The reader thread starts last: when connect or handshake throws, no destructor runs to join it.
EventStream::EventStream(int port, const QByteArray& token) : impl_(std::make_unique<Impl>()) {
    impl_->ws.next_layer().connect(
        tcp::endpoint(net::ip::make_address("127.0.0.1"), std::uint16_t(port)));
    // The decorator holds a pointer to the header kept here: a copy of the
    // token held by the decorator itself was not freed with the stream (the
    // leak checker of the sanitizer tree found it).
    if (!token.isEmpty())
        impl_->authorization = ("Bearer " + token).toStdString();
    impl_->ws.set_option(websocket::stream_base::decorator(
        [authorization = &impl_->authorization](websocket::request_type& req) {
            if (!authorization->empty())
                req.set(http::field::authorization, *authorization);
        }));
    websocket::response_type response;
    beast::error_code ec;
    impl_->ws.handshake(response, "127.0.0.1", "/api/v1/events", ec);
    if (ec)
        throw std::runtime_error("the event stream was refused: " +
                                 std::to_string(response.result_int()));
    impl_->reader = std::thread([impl = impl_.get()] {
        for (;;) {
            // A new buffer for each message, since read() appends to what the buffer already
            // holds.
            beast::flat_buffer buffer;
            beast::error_code error;
            impl->ws.read(buffer, error);
            // Taken only after the blocking read, so next() can empty the queue while the reader
            // waits.
            std::lock_guard<std::mutex> guard(impl->lock);
            if (error) {
                impl->closed = true;
                impl->arrived.notify_all();
                return;
            }
            const std::string text = beast::buffers_to_string(buffer.data());
            impl->events.push_back(
                QJsonDocument::fromJson(QByteArray::fromStdString(text)).object());
            impl->arrived.notify_all();
        }
    });
}

// The shutdown makes the reader's blocked read fail, which ends its loop; without it join() could
// wait forever on a silent server. Impl must outlive the thread, which holds a bare pointer to it.
EventStream::~EventStream() {
    beast::error_code ignored;
    impl_->ws.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
    impl_->ws.next_layer().close(ignored);
    if (impl_->reader.joinable())
        impl_->reader.join();
}

std::optional<QJsonObject> EventStream::next(int timeoutMs) {
    std::unique_lock<std::mutex> guard(impl_->lock);
    impl_->arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                            [this] { return !impl_->events.empty() || impl_->closed; });
    // Tested on the queue, not on closed, so events that came before the connection ended are
    // still handed out.
    if (impl_->events.empty())
        return std::nullopt;
    QJsonObject event = impl_->events.front();
    impl_->events.pop_front();
    return event;
}

// timeoutMs covers the whole call: with 60000, after 45000 ms the next wait gets 15000. The events
// are taken off the queue, and the list may be empty or lack `type` at its end, so callers check
// the last one.
QList<QJsonObject> EventStream::until(const QString& type, int timeoutMs) {
    QList<QJsonObject> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const auto event = next(int(timeoutMs - clock.elapsed()));
        if (!event)
            break;
        seen << *event;
        if (event->value(QStringLiteral("type")).toString() == type)
            break;
    }
    return seen;
}

} // namespace fpp::test
