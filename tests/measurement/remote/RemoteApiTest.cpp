// SPDX-License-Identifier: MIT
// The local API's runs: start, events, stop, two clients at once, bad
// bodies, the catalogue, and fpp-server's own end.
#include "tests/measurement/remote/ServerFixture.h"
#include "tests/support/SchemaValidator.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUrl>
#include <algorithm>
#include <thread>

#ifndef _WIN32
#include <csignal>
#endif

namespace fpp::test {
namespace {

class RemoteApi : public ServerFixture {
protected:
    // The index of the first event of `type` (with `text`, if given), -1 if none.
    static int indexOf(const QList<QJsonObject>& events, const QString& type,
                       const QString& text = {}) {
        for (int i = 0; i < events.size(); ++i)
            if (events[i].value("type") == type &&
                (text.isEmpty() || events[i].value("text") == text))
                return i;
        return -1;
    }
    static QString described(const QList<QJsonObject>& events) {
        QStringList lines;
        for (const QJsonObject& e : events)
            lines << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
        return lines.join('\n');
    }
    // The message fpp-measure gives for the same options.
    static QString measureMessage(const QStringList& args) {
        QProcess measure;
        measure.start(FPP_MEASURE_PATH, args);
        measure.waitForFinished(30000);
        QString text = QString::fromUtf8(measure.readAllStandardError()).trimmed();
        return text.remove(0, int(strlen("fpp-measure: ")));
    }
};

// A run from start to end: 201 with its id, every event on the stream in the
// order the window shows them (seq 1, 2, ... without a gap), the readings as
// plotted, the end; then its state, its document and its place in the
// catalogue. The simulated sample is 250 ohm/sq under the factor this sample
// presents (10 x 10 spacings, 0.931261 by the method of images), so 250
// comes back in every repeat's reading and in the mean.
TEST_F(RemoteApi, ARunStartsItsEventsComeInOrderAndItIsRecorded) {
    SimulatorProcess sim({"--sheet-resistance", "250", "--geometry-factor", "0.931261"});
    startServer();
    EventStream events(api->port());
    const ApiReply started = checked(api->post("/api/v1/runs", body(quickRun(sim))), "Run");
    ASSERT_EQ(started.status, 201) << started.body.toStdString();
    const QString id = started.json().value("id").toString();
    EXPECT_EQ(started.json().value("state"), "running");
    EXPECT_EQ(started.json().value("location"), "/api/v1/runs/" + id);

    const QList<QJsonObject> seen = events.until("end");
    ASSERT_FALSE(seen.isEmpty());
    ASSERT_EQ(seen.last().value("type"), "end") << described(seen).toStdString();
    EXPECT_EQ(seen.last().value("state"), "completed");
    for (int i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].value("run").toString(), id);
        EXPECT_EQ(seen[i].value("seq").toInt(), i + 1) << described(seen).toStdString();
    }
    // The window's log: connected in green, the ramp, the repeats, the end
    // sequence in blue, the completion in green.
    const int connected = indexOf(seen, "message", "Connected");
    const int ramp = indexOf(seen, "progress");
    const int firstReading = indexOf(seen, "reading");
    const int measuring = indexOf(seen, "message", "Measuring sheet resistance");
    const int disconnected = indexOf(seen, "message", "Disconnected");
    const int complete = indexOf(seen, "message", "Measurement complete");
    ASSERT_GE(connected, 0) << described(seen).toStdString();
    EXPECT_EQ(seen[connected].value("colour"), "g");
    EXPECT_LT(connected, ramp);
    EXPECT_EQ(seen[ramp].value("stage"), "ramp");
    EXPECT_LT(ramp, firstReading);
    EXPECT_LT(firstReading, measuring);
    EXPECT_LT(measuring, disconnected);
    EXPECT_EQ(seen[disconnected].value("colour"), "b");
    EXPECT_LT(disconnected, complete);
    EXPECT_EQ(seen[complete].value("colour"), "g");
    EXPECT_EQ(indexOf(seen, "warning"), -1) << described(seen).toStdString();

    // Each ramp reading grows its series by one point; each repeat's sheet
    // resistance is the sample's.
    int rampPoints = 0;
    QList<double> repeats;
    for (const QJsonObject& e : seen) {
        if (e.value("type") != "reading")
            continue;
        if (e.value("plot").toInt() == 0) {
            EXPECT_EQ(e.value("count").toInt(), ++rampPoints);
        }
        if (e.value("plot").toInt() == 2)
            repeats << e.value("y").toDouble();
    }
    EXPECT_GT(rampPoints, 1);
    ASSERT_EQ(repeats.size(), 2) << described(seen).toStdString();
    for (double rs : repeats)
        EXPECT_NEAR(rs / 250, 1, 5e-4);

    const ApiReply state = checked(api->get("/api/v1/runs/" + id.toUtf8()), "Run");
    EXPECT_EQ(state.status, 200);
    EXPECT_EQ(state.json().value("state"), "completed");
    EXPECT_TRUE(state.json().value("document").toBool());
    EXPECT_TRUE(state.json().value("startedBy").isNull());

    const ApiReply document = api->get("/api/v1/runs/" + id.toUtf8() + "/document");
    ASSERT_EQ(document.status, 200);
    const QJsonObject doc = document.json();
    EXPECT_EQ(doc.value("sample"), "API 1");
    EXPECT_TRUE(doc.value("notes").toString().endsWith(
        "Started through the local API by a loopback client without a token"))
        << doc.value("notes").toString().toStdString();
    const double mean = doc.value("results").toObject().value("mean_ohm_sq").toDouble();
    EXPECT_NEAR(mean / 250, 1, 5e-4);
    const SchemaValidator validator;
    if (validator.available()) {
        QFile file(home.filePath("document.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document.body);
        file.close();
        EXPECT_EQ(validator.validate(file.fileName()), QString());
    }

    const ApiReply page =
        checked(api->get("/api/v1/catalogue/runs?sample=API%201&limit=5"), "RunPage");
    ASSERT_EQ(page.status, 200) << page.body.toStdString();
    const QJsonArray runs = page.json().value("runs").toArray();
    ASSERT_EQ(runs.size(), 1) << page.body.toStdString();
    EXPECT_EQ(runs[0].toObject().value("outcome"), "completed");
    EXPECT_NEAR(runs[0].toObject().value("mean").toDouble() / 250, 1, 5e-4);
    EXPECT_FALSE(page.json().value("more").toBool());
    const QByteArray storedId =
        QByteArray::number(runs[0].toObject().value("id").toVariant().toLongLong());
    const ApiReply stored = checked(api->get("/api/v1/catalogue/runs/" + storedId), "StoredRun");
    ASSERT_EQ(stored.status, 200);
    EXPECT_EQ(stored.json().value("document").toObject().value("uuid"), doc.value("uuid"));

    const ApiReply status = checked(api->get("/api/v1/status"), "Status");
    EXPECT_FALSE(status.json().value("running").toBool());
    EXPECT_EQ(status.json().value("run").toObject().value("id").toString(), id);
    EXPECT_EQ(status.json().value("instrument").toObject().value("address").toString(),
              linkAddress(sim));

    QFile described(FPP_OPENAPI_DOCUMENT);
    ASSERT_TRUE(described.open(QIODevice::ReadOnly));
    EXPECT_EQ(api->get("/api/v1/openapi.json").body, described.readAll());
}

// The catalogue pages: newest first, a page of `limit` from `offset`, and
// whether more follow; bad parameters are named.
TEST_F(RemoteApi, TheCatalogueIsListedAPageAtATime) {
    SimulatorProcess sim({"--sheet-resistance", "250", "--geometry-factor", "0.931261"});
    startServer();
    for (const char* sample : {"Page A", "Page B", "Page C"}) {
        EventStream events(api->port());
        ASSERT_EQ(api->post("/api/v1/runs", body(quickRun(sim, sample))).status, 201);
        ASSERT_EQ(events.until("end").last().value("state"), "completed");
    }
    const struct {
        const char* query;
        QStringList samples;
        bool more;
    } pages[] = {{"limit=2", {"Page C", "Page B"}, true},
                 {"limit=2&offset=2", {"Page A"}, false},
                 {"sample=Page%20B", {"Page B"}, false},
                 {"sample=nobody", {}, false}};
    for (const auto& p : pages) {
        const ApiReply page =
            checked(api->get(QByteArray("/api/v1/catalogue/runs?") + p.query), "RunPage");
        ASSERT_EQ(page.status, 200) << p.query;
        QStringList samples;
        for (const QJsonValue& r : page.json().value("runs").toArray())
            samples << r.toObject().value("sample").toString();
        EXPECT_EQ(samples, p.samples) << p.query;
        EXPECT_EQ(page.json().value("more").toBool(), p.more) << p.query;
    }
    const std::pair<const char*, const char*> bad[] = {
        {"limit=0", "\"limit\" must be a whole number from 1 to 500"},
        {"offset=-1", "\"offset\" must be a whole number from 0"},
        {"from=yesterday", "\"from\" must be an ISO 8601 time"},
        {"colour=red", "unknown parameter \"colour\""}};
    for (const auto& [query, message] : bad) {
        const ApiReply reply =
            checked(api->get(QByteArray("/api/v1/catalogue/runs?") + query), "Error");
        EXPECT_EQ(reply.status, 400) << query;
        EXPECT_TRUE(reply.json().value("error").toString().startsWith(message))
            << reply.body.toStdString();
    }
    EXPECT_EQ(checked(api->get("/api/v1/catalogue/runs/999999"), "Error").status, 404);
}

// A stop from a client mid-ramp is honoured at once: the run ends stopped,
// its end sequence turns the output off and leaves the instrument idle.
TEST_F(RemoteApi, AStopMidRampLeavesTheInstrumentIdle) {
    SimulatorProcess sim({"--reading-time", "0.05"});
    startServer();
    EventStream events(api->port());
    const ApiReply started = api->post("/api/v1/runs", body(slowRun(sim)));
    ASSERT_EQ(started.status, 201) << started.body.toStdString();
    const QByteArray id = started.json().value("id").toString().toUtf8();
    ASSERT_TRUE(waitForRampStep(events, 3));
    const ApiReply stopping = checked(api->post("/api/v1/runs/" + id + "/stop"), "Run");
    EXPECT_EQ(stopping.status, 202) << stopping.body.toStdString();
    EXPECT_TRUE(stopping.json().value("stopRequested").toBool());
    const QList<QJsonObject> rest = events.until("end");
    ASSERT_FALSE(rest.isEmpty());
    EXPECT_EQ(rest.last().value("state"), "stopped");
    EXPECT_GE(indexOf(rest, "message", "Measurement stopped by user"), 0)
        << described(rest).toStdString();
    EXPECT_TRUE(sim.commands().contains("smu1 oneshot 0"));
    EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
    const ApiReply state = checked(api->get("/api/v1/runs/" + id), "Run");
    EXPECT_EQ(state.json().value("state"), "stopped");
    // A stop after the end changes nothing.
    EXPECT_EQ(checked(api->post("/api/v1/runs/" + id + "/stop"), "Run").status, 200);
    EXPECT_EQ(checked(api->post("/api/v1/stop"), "Status").status, 200);
}

// Two clients ask for a run at the same moment: one starts it, the other is
// told that a run is under way.
TEST_F(RemoteApi, TwoClientsRacingToStartGetOneRun) {
    SimulatorProcess sim({"--reading-time", "0.05"});
    startServer();
    EventStream events(api->port());
    ApiReply replies[2];
    const QByteArray settings = body(slowRun(sim));
    {
        std::thread first([&] { replies[0] = api->post("/api/v1/runs", settings); });
        std::thread second([&] { replies[1] = api->post("/api/v1/runs", settings); });
        first.join();
        second.join();
    }
    std::vector<int> statuses{replies[0].status, replies[1].status};
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{201, 409}));
    const ApiReply& refused = replies[0].status == 409 ? replies[0] : replies[1];
    checked(refused, "Error");
    EXPECT_TRUE(refused.json().value("error").toString().contains("under way"));
    ASSERT_TRUE(waitForRampStep(events, 1));
    EXPECT_EQ(checked(api->post("/api/v1/stop"), "Status").status, 202);
    EXPECT_EQ(events.until("end").last().value("state"), "stopped");
    EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
    // One run reached the instrument and the catalogue.
    const ApiReply page = checked(api->get("/api/v1/catalogue/runs?sample=API%20slow"), "RunPage");
    EXPECT_EQ(page.json().value("runs").toArray().size(), 1) << page.body.toStdString();
}

// Bodies that are too large, no JSON, or hold a member that is no setting or
// a bad value: 400 with a message that names it, and nothing starts. The
// limits' messages are fpp-measure's own for the same options.
TEST_F(RemoteApi, BadBodiesAreRefusedAndNothingStarts) {
    SimulatorProcess sim;
    startServer();
    const QString address = linkAddress(sim);
    const QString connection = linkConnection();
    const QStringList link{"--address", address, "--connection", connection};
    const struct {
        QByteArray body;
        QString message;
    } cases[] = {
        {"{\"notes\":\"" + QByteArray(70000, 'x') + "\"}",
         "The request body is larger than 65536 bytes"},
        {"{\"target\": 5", "The body is no JSON"},
        {"[5]", "The body must be a JSON object of settings"},
        {"{\"bogus\": 1}", "unknown field \"bogus\""},
        {"{\"no-save\": \"yes\"}", "\"no-save\" must be true or false"},
        {"{\"target\": [5]}", "\"target\" must be a string or a number"},
        {"{\"plan\": \"5\"}", "\"plan\" is not a setting of one run"},
        {"{\"settings\": \"/etc/passwd\"}", "\"settings\" is not taken through the API"},
        {body({{"address", address}, {"connection", connection}, {"target", 500}}),
         measureMessage(link + QStringList{"--target", "500"})},
        {body({{"address", address}, {"connection", connection}, {"repeats", 0}}),
         measureMessage(link + QStringList{"--repeats", "0"})},
        {body({{"address", address}, {"connection", connection}, {"samples", 100}}),
         measureMessage(link + QStringList{"--samples", "100"})},
        {body({{"address", "127.0.0.1:1"}, {"connection", "USB"}}),
         measureMessage({"--address", "127.0.0.1:1", "--connection", "USB"})},
    };
    for (const auto& c : cases) {
        const ApiReply reply = checked(api->post("/api/v1/runs", c.body), "Error");
        EXPECT_EQ(reply.status, 400) << c.message.toStdString();
        EXPECT_TRUE(reply.json().value("error").toString().startsWith(c.message))
            << reply.body.toStdString() << " / " << c.message.toStdString();
        EXPECT_FALSE(c.message.isEmpty());
    }
    // Bytes that are no HTTP request at all.
    EXPECT_TRUE(api->raw("HELLO THERE\r\n\r\n").startsWith("HTTP/1.1 400"));
    const ApiReply status = checked(api->get("/api/v1/status"), "Status");
    EXPECT_FALSE(status.json().value("running").toBool());
    EXPECT_TRUE(status.json().value("run").isNull());
    EXPECT_TRUE(sim.commands().isEmpty()) << sim.commands().join('\n').toStdString();
}

// Unknown paths and methods are named, the event stream wants its upgrade.
TEST_F(RemoteApi, UnknownPathsAndMethodsAreNamed) {
    startServer();
    const struct {
        QByteArray method;
        QByteArray target;
        int status;
    } cases[] = {{"GET", "/api/v2/status", 404},    {"GET", "/api/v1/nothing", 404},
                 {"DELETE", "/api/v1/status", 405}, {"GET", "/api/v1/runs", 405},
                 {"GET", "/api/v1/runs/none", 404}, {"GET", "/api/v1/events", 400}};
    for (const auto& c : cases) {
        const ApiReply reply = checked(api->request(c.method, c.target), "Error");
        EXPECT_EQ(reply.status, c.status)
            << c.method.toStdString() << ' ' << c.target.toStdString();
    }
}

#ifndef _WIN32 // POSIX signals (StopSignalsTest has the console events)
// SIGTERM (a service manager) and SIGINT stop the run under way, the
// instrument is left idle, and the server ends with status 0.
TEST_F(RemoteApi, SignalsStopTheRunAndEndTheServer) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    for (const int signal : {SIGTERM, SIGINT}) {
        SimulatorProcess sim({"--reading-time", "0.05"});
        startServer();
        EventStream events(api->port());
        ASSERT_EQ(api->post("/api/v1/runs", body(slowRun(sim))).status, 201);
        ASSERT_TRUE(waitForRampStep(events, 3));
        ::kill(pid_t(server.processId()), signal);
        const QList<QJsonObject> rest = events.until("end");
        ASSERT_FALSE(rest.isEmpty()) << signal;
        EXPECT_EQ(rest.last().value("state"), "stopped") << signal;
        ASSERT_TRUE(server.waitForFinished(15000)) << signal;
        EXPECT_EQ(server.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(server.exitCode(), 0) << signal;
        EXPECT_TRUE(sim.commands().contains("smu1 oneshot 0")) << signal;
        EXPECT_EQ(sim.commands().last(), "io digital write 54 0") << signal;
    }
}
#endif

} // namespace
} // namespace fpp::test
