// SPDX-License-Identifier: MIT
// The API's server made and stopped again and again in one process, as the
// window turns remote control on and off: each time it answers, and its end
// closes what is open (an event stream, a connection that never sent a
// request, one half-way through its request) at once, and frees everything
// (the sanitizer tree finds what is not).
#include "measurement/remote/EngineRunner.h"
#include "measurement/remote/RemoteServer.h"
#include "tests/measurement/remote/ApiClient.h"
#include "tests/support/WaitFor.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

namespace fpp::test {
namespace {

// The client blocks, and the server answers on this thread: the client runs
// on a thread of its own while this one keeps the events flowing.
template <typename Work> void onClientThread(Work work) {
    std::atomic<bool> done{false};
    std::thread client([&] {
        work();
        done = true;
    });
    const bool finished = waitFor([&] { return done.load(); }, 20000);
    client.join();
    ASSERT_TRUE(finished);
}

TEST(RemoteServerLifetime, StartsAndStopsAgainAndAgainInOneProcess) {
    EngineRunner runner(QStringLiteral("test"));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        RemoteServer::Options options;
        options.port = 0;
        auto server = std::make_unique<RemoteServer>(runner, options);
        ASSERT_EQ(server->listen(), std::nullopt);
        const quint16 port = server->port();
        ASSERT_NE(port, 0);

        // A connection that never sends, and one that stops half-way.
        QTcpSocket silent;
        silent.connectToHost(QHostAddress::LocalHost, port);
        QTcpSocket halfway;
        halfway.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(waitFor([&] {
            return silent.state() == QAbstractSocket::ConnectedState &&
                   halfway.state() == QAbstractSocket::ConnectedState;
        }));
        halfway.write("GET /api/v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\n");

        ApiReply status;
        std::unique_ptr<EventStream> events;
        onClientThread([&] {
            status = ApiClient(port).get("/api/v1/status");
            events = std::make_unique<EventStream>(port);
        });
        EXPECT_EQ(status.status, 200) << status.body.toStdString();
        EXPECT_FALSE(status.json().value("running").toBool());
        ASSERT_TRUE(events);

        // The end closes everything at once: no wait for the idle time-out
        // of the silent connections (30 s).
        QElapsedTimer stopping;
        stopping.start();
        server.reset();
        EXPECT_LT(stopping.elapsed(), 10000);
        // The stream has ended: the wait for its next event returns at once,
        // with none.
        std::optional<QJsonObject> after;
        QElapsedTimer waiting;
        waiting.start();
        onClientThread([&] { after = events->next(10000); });
        EXPECT_FALSE(after.has_value());
        EXPECT_LT(waiting.elapsed(), 5000);
        EXPECT_TRUE(waitFor([&] {
            return silent.state() == QAbstractSocket::UnconnectedState &&
                   halfway.state() == QAbstractSocket::UnconnectedState;
        }));

        // The port is let go of: nothing listens there now.
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(waitFor([&] { return late.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_NE(late.error(), QAbstractSocket::UnknownSocketError);
    }
}

} // namespace
} // namespace fpp::test
