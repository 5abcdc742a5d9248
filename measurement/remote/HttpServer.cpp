// SPDX-License-Identifier: MIT
#include "HttpServer.h"

#include "malvorin/Logging.h"
#include "measurement/remote/ApiError.h"

// clang-format off
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
// clang-format on

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

ApiResponse refusal(int status, const QString& message) {
    return ApiError::response(status, message);
}

} // namespace

class WebSocketSession;

// A connection the server ends when it stops: its socket closed, so that
// every operation on it completes (aborted) and lets go of it.
class Session {
public:
    virtual ~Session() = default;
    virtual void shut() = 0;
};

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    explicit Impl(Limits l) : limits(l), acceptor(io) {}
    Limits limits;
    net::io_context io;
    tcp::acceptor acceptor;
    std::thread thread;
    std::atomic<int> connections{0};
    std::atomic<int> webSockets{0};
    // Set once the server stops: a request answered on the API's thread
    // after that is dropped, not written.
    std::atomic<bool> stopped{false};
    // Only on the io thread.
    std::vector<std::weak_ptr<WebSocketSession>> sockets;
    std::vector<std::weak_ptr<Session>> sessions;
    QPointer<QObject> context;
    Handler handle;

    void accept();
    void publish(std::shared_ptr<const std::string> text);
    void track(const std::shared_ptr<Session>& session);
    // The acceptor and every connection closed: the pending operations
    // complete, and none starts another.
    void shutDown();
};

// One WebSocket client: the events are written one after another from a
// queue; what the client sends is read and dropped (a close ends it).
class WebSocketSession : public Session, public std::enable_shared_from_this<WebSocketSession> {
public:
    WebSocketSession(tcp::socket socket, std::shared_ptr<HttpServer::Impl> server)
        : server_(std::move(server)), ws_(std::move(socket)) {
        ++server_->webSockets;
    }
    ~WebSocketSession() {
        --server_->webSockets;
        --server_->connections;
    }

    void accept(http::request<http::string_body> request) {
        ws_.read_message_max(4096);
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            if (ec)
                return;
            self->server_->sockets.push_back(self);
            self->read();
        });
    }

    void send(std::shared_ptr<const std::string> text) {
        if (closing_)
            return;
        queue_.push_back(std::move(text));
        if (queue_.size() == 1)
            write();
    }

    void shut() override {
        closing_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).close(ignored);
    }

    // Ends the stream once what is queued has been written.
    void closeWhenSent() {
        closing_ = true;
        if (queue_.empty())
            close();
    }

private:
    void read() {
        ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                return; // closed, or a message over the bound
            self->in_.consume(self->in_.size());
            self->read();
        });
    }
    void write() {
        ws_.text(true);
        ws_.async_write(net::buffer(*queue_.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec)
                                return;
                            self->queue_.pop_front();
                            if (!self->queue_.empty())
                                self->write();
                            else if (self->closing_)
                                self->close();
                        });
    }

    void close() {
        ws_.async_close(websocket::close_code::going_away,
                        [self = shared_from_this()](beast::error_code) {});
    }

    // Declared first, so that it is let go of last: the socket below needs
    // the server's io context until it is gone.
    std::shared_ptr<HttpServer::Impl> server_;
    websocket::stream<tcp::socket> ws_;
    bool closing_ = false;
    beast::flat_buffer in_;
    std::deque<std::shared_ptr<const std::string>> queue_;
};

namespace {

// One HTTP connection: requests one at a time, each answered before the
// next is read.
class HttpSession : public Session, public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, std::shared_ptr<HttpServer::Impl> server)
        : server_(std::move(server)), stream_(std::move(socket)) {}
    ~HttpSession() {
        if (!upgraded_)
            --server_->connections;
    }

    void shut() override {
        if (upgraded_)
            return; // the socket is the WebSocket's now
        stream_.cancel();
        beast::error_code ignored;
        stream_.socket().close(ignored);
    }

    void read() {
        parser_.emplace();
        parser_->body_limit(server_->limits.body);
        parser_->header_limit(std::uint32_t(server_->limits.header));
        stream_.expires_after(std::chrono::seconds(server_->limits.idleSeconds));
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&HttpSession::onRead, shared_from_this()));
    }

private:
    void onRead(beast::error_code ec, std::size_t) {
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == net::error::eof || ec == net::error::connection_reset ||
            ec == net::error::operation_aborted)
            return close();
        if (ec == http::error::body_limit)
            return answer(refusal(400, QStringLiteral("The request body is larger than %1 bytes")
                                           .arg(server_->limits.body)),
                          false);
        if (ec == http::error::header_limit)
            return answer(refusal(400, QStringLiteral("The request header is larger than %1 bytes")
                                           .arg(server_->limits.header)),
                          false);
        if (ec)
            return answer(refusal(400, QStringLiteral("The request is no HTTP/1.1 request")),
                          false);
        request_ = parser_->release();
        const bool upgrade = websocket::is_upgrade(request_);
        if (upgrade && server_->webSockets >= server_->limits.webSockets)
            return answer(refusal(503, QStringLiteral("Too many event streams are open")), false);
        ApiRequest request;
        request.method = QString::fromStdString(std::string(request_.method_string()));
        request.target = QString::fromStdString(std::string(request_.target()));
        const auto header = [this](http::field field) {
            const auto it = request_.find(field);
            return it == request_.end() ? QByteArray()
                                        : QByteArray(it->value().data(), int(it->value().size()));
        };
        request.authorization = header(http::field::authorization);
        request.hasOrigin = request_.find(http::field::origin) != request_.end();
        request.origin = header(http::field::origin);
        request.upgrade = upgrade;
        request.body = QByteArray::fromStdString(request_.body());
        const bool keepAlive =
            request_.keep_alive() && ++requests_ < server_->limits.requestsPerConnection;
        stream_.expires_never();
        dispatch(request, keepAlive);
    }

    // To the API's thread and back: the answer is written on this
    // connection's thread.
    void dispatch(const ApiRequest& request, bool keepAlive) {
        QObject* context = server_->context.data();
        if (!context)
            return close();
        auto self = shared_from_this();
        QMetaObject::invokeMethod(
            context,
            [self, request, keepAlive] {
                if (self->server_->stopped)
                    return;
                ApiResponse response = self->server_->handle(request);
                net::post(self->stream_.get_executor(), [self, response, keepAlive] {
                    if (response.status == 101)
                        self->upgrade();
                    else
                        self->answer(response, keepAlive);
                });
            },
            Qt::QueuedConnection);
    }

    void answer(const ApiResponse& response, bool keepAlive) {
        auto reply =
            std::make_shared<http::response<http::string_body>>(http::status(response.status), 11);
        reply->set(http::field::server, "fpp-server");
        reply->set(http::field::content_type, response.contentType.toStdString());
        reply->set(http::field::cache_control, "no-store");
        if (response.bearerChallenge)
            reply->set(http::field::www_authenticate, "Bearer");
        reply->body() = response.body.toStdString();
        reply->keep_alive(keepAlive);
        reply->prepare_payload();
        stream_.expires_after(std::chrono::seconds(server_->limits.idleSeconds));
        http::async_write(stream_, *reply,
                          [self = shared_from_this(), reply](beast::error_code ec, std::size_t) {
                              if (ec || !reply->keep_alive())
                                  return self->close();
                              self->read();
                          });
    }

    void upgrade() {
        upgraded_ = true;
        auto session = std::make_shared<WebSocketSession>(stream_.release_socket(), server_);
        server_->track(session);
        session->accept(std::move(request_));
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    // Declared first, so that it is let go of last: the stream below needs
    // the server's io context until it is gone.
    std::shared_ptr<HttpServer::Impl> server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::request<http::string_body> request_;
    int requests_ = 0;
    bool upgraded_ = false;
};

} // namespace

void HttpServer::Impl::accept() {
    acceptor.async_accept(net::make_strand(io), [self = shared_from_this()](beast::error_code ec,
                                                                            tcp::socket socket) {
        if (ec == net::error::operation_aborted)
            return;
        if (!ec) {
            if (self->connections >= self->limits.connections) {
                beast::error_code ignored;
                socket.close(ignored); // over the bound: refused at once
            } else {
                ++self->connections;
                auto session = std::make_shared<HttpSession>(std::move(socket), self);
                self->track(session);
                session->read();
            }
        }
        self->accept();
    });
}

void HttpServer::Impl::publish(std::shared_ptr<const std::string> text) {
    std::vector<std::weak_ptr<WebSocketSession>> alive;
    for (auto& weak : sockets)
        if (auto session = weak.lock()) {
            session->send(text);
            alive.push_back(weak);
        }
    sockets = std::move(alive);
}

void HttpServer::Impl::track(const std::shared_ptr<Session>& session) {
    sessions.erase(std::remove_if(sessions.begin(), sessions.end(),
                                  [](const std::weak_ptr<Session>& s) { return s.expired(); }),
                   sessions.end());
    sessions.push_back(session);
}

void HttpServer::Impl::shutDown() {
    beast::error_code ignored;
    acceptor.close(ignored);
    for (const auto& weak : sessions)
        if (const auto session = weak.lock())
            session->shut();
}

HttpServer::HttpServer(QObject* context, Handler handle, Limits limits)
    : impl_(std::make_shared<Impl>(limits)) {
    impl_->context = context;
    impl_->handle = std::move(handle);
}

// The context outlives this object (it owns it), so the network thread,
// joined here, never sees it go. Every connection is closed and the
// operations that held it are completed here, so nothing of the server
// outlives it: it can be made and stopped again and again in one process.
HttpServer::~HttpServer() {
    impl_->stopped = true;
    if (impl_->thread.joinable()) {
        // The events sent last (a run's end) reach the clients before the
        // streams close; a client that does not read is not waited for long.
        net::post(impl_->io, [impl = impl_] {
            for (auto& weak : impl->sockets)
                if (auto session = weak.lock())
                    session->closeWhenSent();
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (impl_->webSockets > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::promise<void> shut;
        std::future<void> done = shut.get_future();
        net::post(impl_->io, [impl = impl_.get(), &shut] {
            impl->shutDown();
            shut.set_value();
        });
        done.wait_for(std::chrono::seconds(2));
        impl_->io.stop();
        impl_->thread.join();
    }
    // What the closed connections' operations still have to do (each lets
    // go of its connection, none starts another) runs here; it held the
    // server, which would otherwise never be freed.
    impl_->io.restart();
    impl_->shutDown();
    for (int round = 0; round < 100 && impl_->io.poll() > 0; ++round) {
    }
}

std::optional<QString> HttpServer::listen(const QString& address, quint16 port) {
    beast::error_code ec;
    const auto ip = net::ip::make_address(address.toStdString(), ec);
    if (ec)
        return QStringLiteral("%1 is no IP address").arg(address);
    const tcp::endpoint endpoint(ip, port);
    impl_->acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        impl_->acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        impl_->acceptor.bind(endpoint, ec);
    if (!ec)
        impl_->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec)
        return QStringLiteral("cannot listen on %1:%2: %3")
            .arg(address)
            .arg(port)
            .arg(QString::fromStdString(ec.message()));
    impl_->accept();
    impl_->thread = std::thread([impl = impl_.get()] {
        for (;;) {
            try {
                impl->io.run();
                return;
            } catch (const std::exception& e) {
                malvorin::logging::namedLogger("fpp-server")
                    ->error("The API server's network thread: {}", e.what());
            }
        }
    });
    return std::nullopt;
}

quint16 HttpServer::port() const {
    beast::error_code ec;
    const auto endpoint = impl_->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void HttpServer::broadcast(const QByteArray& text) {
    auto shared = std::make_shared<const std::string>(text.toStdString());
    net::post(impl_->io, [impl = impl_, shared] { impl->publish(shared); });
}
