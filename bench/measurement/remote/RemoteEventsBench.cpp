// SPDX-License-Identifier: MIT
// How long an event takes from the signal that makes it to a WebSocket
// client of the local API: a thread sends the signal as the engine does
// (queued to the API's thread), the run starter turns it into an event, the
// server writes it to a client on 127.0.0.1 that reads on a thread of its
// own. The baseline is the queued signal's own hop to the API's thread,
// measured on the same signals.
#include "measurement/remote/RemoteServer.h"
#include "measurement/remote/RunEvents.h"
#include "measurement/request/RunStarter.h"

// clang-format off
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
// clang-format on

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr int signalCount = 2000;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The starter of a station that only passes events on.
class PassingStarter : public RunStarter {
public:
    Started start(const RunRequest&) override { return {}; }
    bool stop() override { return false; }
    bool running() const override { return true; }
    QJsonObject status() const override { return {}; }
    std::optional<QJsonObject> run(const QString&) const override { return std::nullopt; }
    std::optional<QJsonObject> document(const QString&) const override { return std::nullopt; }
    void send(const QJsonObject& event) { emitEvent(event); }
};

// Sends `signalCount` signals a little apart, each with the time it was sent.
class Emitter : public QThread {
    Q_OBJECT
signals:
    void fired(qint64 sentNs);

protected:
    void run() override {
        for (int i = 0; i < signalCount; ++i) {
            emit fired(nowNs());
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::size_t(p * double(v.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PassingStarter starter;
    RemoteServer::Options options;
    options.port = 0;
    RemoteServer server(starter, options);
    if (const auto problem = server.listen()) {
        std::fprintf(stderr, "bench_remote_events: %s\n", qPrintable(*problem));
        return 1;
    }

    // The client: connects, then reads every event and notes its delay.
    std::vector<double> delivered; // ms, signal to client
    std::mutex lock;
    net::io_context io;
    websocket::stream<tcp::socket> ws(io);
    Emitter emitter;
    std::thread reader([&] {
        // The upgrade is answered on the API's thread: the signals start once
        // the stream is open.
        ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
        ws.handshake("127.0.0.1", "/api/v1/events");
        QMetaObject::invokeMethod(
            &app, [&emitter] { emitter.start(); }, Qt::QueuedConnection);
        for (int i = 0; i < signalCount; ++i) {
            beast::flat_buffer buffer;
            beast::error_code ec;
            ws.read(buffer, ec);
            if (ec)
                return;
            const qint64 arrived = nowNs();
            const QJsonObject event =
                QJsonDocument::fromJson(
                    QByteArray::fromStdString(beast::buffers_to_string(buffer.data())))
                    .object();
            const qint64 sent = event.value("text").toString().toLongLong();
            std::lock_guard<std::mutex> guard(lock);
            delivered.push_back(double(arrived - sent) / 1e6);
        }
    });

    std::vector<double> hop; // ms, signal to the API's thread
    RunEvents events(QStringLiteral("bench"));
    QObject::connect(&emitter, &Emitter::fired, &app, [&](qint64 sent) {
        hop.push_back(double(nowNs() - sent) / 1e6);
        starter.send(events.message(QString::number(sent), QString()));
    });
    QObject::connect(&emitter, &QThread::finished, &app, [&] {
        // The last events are on their way; the reader ends with the last.
        QTimer::singleShot(0, &app, [&] {
            reader.join();
            QCoreApplication::quit();
        });
    });
    app.exec();
    emitter.wait();

    const double hopMedian = median(hop);
    const double deliveredMedian = median(delivered);
    std::printf("events: %zu of %d delivered\n", delivered.size(), signalCount);
    std::printf("signal to the API's thread (baseline): median %.3f ms, 90th %.3f ms\n", hopMedian,
                percentile(hop, 0.9));
    std::printf("signal to the WebSocket client:        median %.3f ms, 90th %.3f ms\n",
                deliveredMedian, percentile(delivered, 0.9));
    std::printf("ratio to the baseline: %.1f; target: median under 5 ms: %s\n",
                hopMedian > 0 ? deliveredMedian / hopMedian : 0.0,
                deliveredMedian < 5.0 ? "met" : "MISSED");
    return delivered.size() == std::size_t(signalCount) ? 0 : 1;
}

#include "RemoteEventsBench.moc"
