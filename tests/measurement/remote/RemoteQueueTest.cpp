// SPDX-License-Identifier: MIT
// The run queue through the API: samples queued and run to the end, each
// run recorded; a stop mid-item; bad items refused; the queue kept across
// a restart of fpp-server without starting by itself.
#include "tests/measurement/remote/ServerFixture.h"
#include "tests/support/WaitFor.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace fpp::test {
namespace {

class RemoteQueue : public ServerFixture {
protected:
    ApiReply addItem(const QJsonObject& options, const char* kind = "run") {
        return checked(api->post("/api/v1/queue", body({{"kind", kind}, {"options", options}})),
                       "QueueItem");
    }
    QJsonObject queue() { return checked(api->get("/api/v1/queue"), "Queue").json(); }
    QJsonArray items() { return queue().value("items").toArray(); }
    QStringList states() {
        QStringList out;
        for (const QJsonValue& item : items())
            out << item.toObject().value("state").toString();
        return out;
    }
    // The queue has neither a running nor a waiting item left and is idle.
    bool queueEnded() {
        return waitFor(
            [&] {
                const QJsonObject q = queue();
                return !q.value("active").toBool() && !states().contains("running") &&
                       !states().contains("waiting");
            },
            30000);
    }
    // The leading number of a result text ("250.1 Ω/square ± ...").
    static double leadingNumber(const QString& text) {
        const QRegularExpressionMatch m =
            QRegularExpression("^(-?[0-9.]+) \u03A9/square").match(text);
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }
};

// Three samples queued and run all: each runs in turn to its end, each
// becomes a completed run whose state and stored document the run and
// catalogue routes give. The simulated film is 250 ohm/sq under the factor
// of a 10 x 10 mm sample at 1 mm spacing (0.931261 by the method of
// images), so each item's result is 250 to the four digits it shows.
TEST_F(RemoteQueue, AQueueOfThreeSamplesRunsToTheEndAndEachRunIsRecorded) {
    SimulatorProcess sim({"--sheet-resistance", "250", "--geometry-factor", "0.931261"});
    startServer();
    EventStream events(api->port());
    const QStringList samples{"Queue A", "Queue B", "Queue C"};
    QStringList ids;
    for (const QString& sample : samples) {
        const ApiReply added = addItem(quickRun(sim, sample));
        ASSERT_EQ(added.status, 201) << added.body.toStdString();
        EXPECT_EQ(added.json().value("state"), "waiting");
        EXPECT_EQ(added.json().value("sample"), sample);
        EXPECT_EQ(added.json().value("addedBy"), "api");
        ids << added.json().value("id").toString();
        EXPECT_EQ(added.json().value("location"), "/api/v1/queue/" + ids.last());
    }
    EXPECT_EQ(states(), QStringList({"waiting", "waiting", "waiting"}));
    EXPECT_TRUE(sim.commands().isEmpty()) << "adding starts nothing";

    const ApiReply run = checked(api->post("/api/v1/queue/run"), "Queue");
    ASSERT_EQ(run.status, 200) << run.body.toStdString();
    EXPECT_TRUE(run.json().value("active").toBool());
    // The runs' ends on the stream, one after another, each completed.
    QStringList ended;
    for (int i = 0; i < 3; ++i) {
        const QList<QJsonObject> seen = events.until("end");
        ASSERT_FALSE(seen.isEmpty()) << i;
        ASSERT_EQ(seen.last().value("type"), "end") << i;
        EXPECT_EQ(seen.last().value("state"), "completed") << i;
        ended << seen.last().value("run").toString();
    }
    ASSERT_TRUE(queueEnded()) << QJsonDocument(queue()).toJson().toStdString();

    const QJsonArray done = items();
    ASSERT_EQ(done.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject item = done[i].toObject();
        SCOPED_TRACE(samples[i].toStdString());
        EXPECT_EQ(item.value("id").toString(), ids[i]);
        EXPECT_EQ(item.value("state"), "done");
        const QString runId = item.value("runId").toString();
        EXPECT_EQ(runId, ended[i]) << "the items ran in their order";
        EXPECT_NEAR(leadingNumber(item.value("result").toString()) / 250, 1, 1e-3)
            << item.value("result").toString().toStdString();

        const ApiReply state = checked(api->get("/api/v1/runs/" + runId.toUtf8()), "Run");
        EXPECT_EQ(state.json().value("state"), "completed");
        EXPECT_EQ(state.json().value("sample"), samples[i]);
        const ApiReply page = checked(
            api->get("/api/v1/catalogue/runs?sample=" + QUrl::toPercentEncoding(samples[i])),
            "RunPage");
        const QJsonArray runs = page.json().value("runs").toArray();
        ASSERT_EQ(runs.size(), 1) << page.body.toStdString();
        EXPECT_EQ(runs[0].toObject().value("outcome"), "completed");
        // The result shown is the stored mean to its four digits.
        const double mean = runs[0].toObject().value("mean").toDouble();
        EXPECT_NEAR(leadingNumber(item.value("result").toString()), mean, mean * 5e-4);
    }
    EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
}

// Items whose settings a start would refuse are refused when added, with
// the message that names the member (fpp-measure's own for a bad value),
// as are bodies with members the queue does not know; nothing is added.
TEST_F(RemoteQueue, BadItemsAreRefusedAndNothingIsAdded) {
    SimulatorProcess sim;
    startServer();
    QJsonObject badTarget = quickRun(sim);
    badTarget["target"] = 500;
    const struct {
        QByteArray body;
        int status;
        QString message;
    } cases[] = {
        {body({{"kind", "run"}, {"options", badTarget}}), 400,
         "--target must be a number from -200.0 to 200.0 (mA) on range 1"},
        {body({{"options", QJsonObject{{"bogus", 1}}}}), 400, "unknown field \"bogus\""},
        {body({{"kind", "run"}, {"options", quickRun(sim)}, {"priority", 1}}), 400,
         "unknown field \"priority\""},
        {body({{"kind", "tour"}, {"options", quickRun(sim)}}), 400,
         "\"kind\" must be \"run\" or \"map\""},
        {body({{"kind", "run"}}), 400, "\"options\" must be a JSON object of settings"},
        {"{\"kind\": ", 400, "The body is no JSON"},
    };
    for (const auto& c : cases) {
        const ApiReply reply = checked(api->post("/api/v1/queue", c.body), "Error");
        EXPECT_EQ(reply.status, c.status) << c.body.toStdString();
        EXPECT_TRUE(reply.json().value("error").toString().startsWith(c.message))
            << reply.body.toStdString() << " / " << c.message.toStdString();
    }
    EXPECT_TRUE(items().isEmpty());

    // The routes of one item name what is wrong.
    const QByteArray id = addItem(quickRun(sim)).json().value("id").toString().toUtf8();
    const struct {
        QByteArray method;
        QByteArray target;
        QByteArray body;
        int status;
    } routes[] = {
        {"DELETE", "/api/v1/queue/0f8fad5b-d9cb-469f-a165-70867728950e", "", 404},
        {"POST", "/api/v1/queue/" + id + "/move", "{\"index\": 1}", 400},
        {"POST", "/api/v1/queue/" + id + "/move", "{\"index\": 0, \"to\": 1}", 400},
        {"POST", "/api/v1/queue/" + id + "/move", "{\"index\": 0.5}", 400},
        {"POST", "/api/v1/queue/" + id + "/jump", "", 404},
        {"GET", "/api/v1/queue/run", "", 405},
        {"POST", "/api/v1/queue/pause", "{\"now\": true}", 400},
    };
    for (const auto& r : routes) {
        const ApiReply reply = checked(api->request(r.method, r.target, r.body), "Error");
        EXPECT_EQ(reply.status, r.status) << r.method.toStdString() << ' ' << r.target.toStdString()
                                          << ' ' << r.body.toStdString();
    }
    EXPECT_TRUE(sim.commands().isEmpty());
}

// A stop mid-item (from any client) ends its run with the instrument
// idle; the item is stopped and the queue goes on with the next. The
// running item cannot be removed; a skipped one never runs.
TEST_F(RemoteQueue, AStopMidItemMarksItStoppedAndTheQueueGoesOn) {
    SimulatorProcess sim({"--reading-time", "0.05"});
    startServer();
    EventStream events(api->port());
    const QByteArray slow = addItem(slowRun(sim)).json().value("id").toString().toUtf8();
    const QByteArray skipped =
        addItem(quickRun(sim, "Skipped")).json().value("id").toString().toUtf8();
    const QByteArray after = addItem(quickRun(sim, "After")).json().value("id").toString().toUtf8();
    EXPECT_EQ(
        checked(api->post("/api/v1/queue/" + after + "/move", "{\"index\": 1}"), "Queue").status,
        200);
    ASSERT_EQ(checked(api->post("/api/v1/queue/run"), "Queue").status, 200);
    ASSERT_TRUE(waitForRampStep(events, 3));
    EXPECT_EQ(checked(api->request("DELETE", "/api/v1/queue/" + slow), "Error").status, 409);
    EXPECT_EQ(checked(api->post("/api/v1/queue/" + skipped + "/skip"), "Queue").status, 200);
    ASSERT_EQ(checked(api->post("/api/v1/stop"), "Status").status, 202);
    const QList<QJsonObject> stopped = events.until("end");
    ASSERT_FALSE(stopped.isEmpty());
    EXPECT_EQ(stopped.last().value("state"), "stopped");
    EXPECT_TRUE(sim.commands().contains("smu1 oneshot 0"));
    const QList<QJsonObject> next = events.until("end");
    ASSERT_FALSE(next.isEmpty());
    EXPECT_EQ(next.last().value("state"), "completed");
    ASSERT_TRUE(queueEnded());
    EXPECT_EQ(states(), QStringList({"stopped", "done", "skipped"}));
    const QJsonObject last = items()[1].toObject();
    EXPECT_EQ(last.value("sample"), "After");
    EXPECT_EQ(last.value("runId").toString(), next.last().value("run").toString());
    EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
    // Ended items are removed, not skipped.
    EXPECT_EQ(checked(api->post("/api/v1/queue/" + slow + "/skip"), "Error").status, 409);
    EXPECT_EQ(checked(api->request("DELETE", "/api/v1/queue/" + slow), "Queue").status, 200);
    EXPECT_EQ(items().size(), 2);
}

// The queue is kept in the profile folder: after a restart of fpp-server
// it holds the same items, waiting, and runs nothing until asked. Items
// added with a token name its fingerprint (the first 12 hex digits of its
// SHA-256), and so does the run the item becomes.
TEST_F(RemoteQueue, TheQueueOutlivesTheServerAndWaitsToBeRun) {
    SimulatorProcess sim({"--sheet-resistance", "250", "--geometry-factor", "0.931261"});
    const QString tokenFile = home.filePath("api-token");
    startServer({"--require-token", "--token-file", tokenFile});
    QFile file(tokenFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray token = file.readAll().trimmed();
    api->setToken(token);
    const QString fingerprint = QString::fromLatin1(
        QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex().left(12));
    for (const char* sample : {"Kept 1", "Kept 2"}) {
        const ApiReply added = addItem(quickRun(sim, sample));
        ASSERT_EQ(added.status, 201) << added.body.toStdString();
        EXPECT_EQ(added.json().value("addedBy").toString(), fingerprint);
    }
    const QJsonArray before = items();
    endServer();

    startServer({"--require-token", "--token-file", tokenFile});
    api->setToken(token);
    const QJsonObject after = queue();
    EXPECT_FALSE(after.value("active").toBool());
    EXPECT_EQ(after.value("items").toArray(), before);
    EXPECT_TRUE(sim.commands().isEmpty()) << sim.commands().join('\n').toStdString();

    EventStream events(api->port(), token);
    ASSERT_EQ(checked(api->post("/api/v1/queue/run"), "Queue").status, 200);
    EXPECT_EQ(events.until("end").last().value("state"), "completed");
    EXPECT_EQ(events.until("end").last().value("state"), "completed");
    ASSERT_TRUE(queueEnded());
    const QString runId = items()[0].toObject().value("runId").toString();
    EXPECT_EQ(checked(api->get("/api/v1/runs/" + runId.toUtf8()), "Run")
                  .json()
                  .value("startedBy")
                  .toString(),
              fingerprint);
}

} // namespace
} // namespace fpp::test
