// SPDX-License-Identifier: MIT
// Maps through the local API against the simulator's mapped wafer, whose
// sheet resistance grows towards the edge: the probe moved by the station's
// stage command (fpp-server --site-command), each site recorded as
// fpp-measure records a map's sites, a stopped map resumed, the plan's sites
// without measuring, and the members a client may not give.
#include "tests/measurement/remote/ServerFixture.h"
#include "tests/support/MappedWafer.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <numeric>

#ifndef _WIN32
#include <csignal>
#endif

namespace fpp::test {
namespace {

using fpp::test::wafer::centre;
using fpp::test::wafer::sheetResistance;

constexpr double spacing = 1.27; // mm, the simulator's probe head and the map's

class RemoteMap : public ServerFixture {
protected:
    QString position() const { return home.filePath("position"); }

    QStringList mappedWafer(const QStringList& more = {}) const {
        return fpp::test::wafer::simulatorOptions(position()) +
               QStringList{"--probe-spacing", QString::number(spacing)} + more;
    }

    // A stage that moves the probe by writing the simulator's position file
    // (x and y in mm, as the server appends them); a shell script, on
    // Windows a batch file.
    QString stage() const {
#ifdef _WIN32
        const QString path = QDir::toNativeSeparators(home.filePath("stage.cmd"));
        const QString script = QStringLiteral("@echo off\r\n>\"%1\" echo %~1 %~2\r\n");
#else
        const QString path = home.filePath("stage.sh");
        const QString script = QStringLiteral("#!/bin/sh\necho \"$1 $2\" > '%1'\n");
#endif
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.arg(QDir::toNativeSeparators(position())).toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    void startStation() {
        startServer({"--site-command", stage()});
    }

    // The wafer's map: a quick run at each site of the 5-site plan, saved in
    // the test's home.
    QJsonObject waferMap(const QString& address, const QString& connection) const {
        return {{"address", address},
                {"connection", connection},
                {"target", 5},
                {"vinc", 0.1},
                {"repeats", 2},
                {"spacing", spacing},
                {"geometry", "Circular"},
                {"diameter", 100},
                {"save-dir", home.path()},
                {"name", "API wafer"},
                {"plan", "5"}};
    }
    QString mapFile() const {
        return home.filePath("API wafer Map.json");
    }

    static QList<QJsonObject> ofType(const QList<QJsonObject>& events, const QString& type) {
        QList<QJsonObject> found;
        for (const QJsonObject& e : events)
            if (e.value("type") == type)
                found << e;
        return found;
    }
    static QString described(const QList<QJsonObject>& events) {
        QStringList lines;
        for (const QJsonObject& e : events)
            lines << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
        return lines.join('\n');
    }
};

// Five sites through the stage command: one "site" event each, in order,
// each value the simulated sample's at that site; the map's state with its
// sites and uniformity (worked out here from the profile); each site's run
// in the catalogue under "NAME site LABEL", naming the map.
TEST_F(RemoteMap, AFiveSiteMapIsMeasuredSiteBySiteAndRecorded) {
    SimulatorProcess sim(mappedWafer());
    startStation();
    EventStream events(api->port());
    const ApiReply started = checked(
        api->post("/api/v1/maps", body(waferMap(linkAddress(sim), linkConnection()))), "Map");
    ASSERT_EQ(started.status, 201) << started.body.toStdString();
    const QString id = started.json().value("id").toString();
    EXPECT_EQ(started.json().value("kind"), "map");
    EXPECT_EQ(started.json().value("location"), "/api/v1/maps/" + id);
    EXPECT_EQ(started.json().value("sites").toObject().value("pending").toInt(), 5);

    const QList<QJsonObject> seen = events.until("end", 120000);
    ASSERT_FALSE(seen.isEmpty());
    ASSERT_EQ(seen.last().value("type"), "end") << described(seen).toStdString();
    EXPECT_EQ(seen.last().value("state"), "completed") << described(seen).toStdString();
    const QList<QJsonObject> sites = ofType(seen, "site");
    ASSERT_EQ(sites.size(), 5) << described(seen).toStdString();
    std::vector<double> truth;
    for (int i = 0; i < sites.size(); ++i) {
        const QJsonObject& s = sites[i];
        EXPECT_EQ(s.value("index").toInt(), i + 1);
        EXPECT_EQ(s.value("count").toInt(), 5);
        EXPECT_EQ(s.value("outcome"), "measured");
        const double expected = sheetResistance(s.value("x").toDouble(), s.value("y").toDouble());
        truth.push_back(expected);
        EXPECT_NEAR(s.value("value").toDouble() / expected, 1, 0.005)
            << "site " << s.value("label").toString().toStdString();
    }
    // The centre first, then the ring 5 mm inside the 50 mm edge.
    EXPECT_NEAR(std::hypot(sites[0].value("x").toDouble(), sites[0].value("y").toDouble()), 0,
                1e-9);
    for (int i = 1; i < sites.size(); ++i)
        EXPECT_NEAR(std::hypot(sites[i].value("x").toDouble(), sites[i].value("y").toDouble()), 45,
                    1e-9);

    const ApiReply state = checked(api->get("/api/v1/maps/" + id.toUtf8()), "Map");
    ASSERT_EQ(state.status, 200);
    const QJsonObject map = state.json();
    EXPECT_EQ(map.value("state"), "completed");
    const QJsonObject counts = map.value("sites").toObject();
    EXPECT_EQ(counts.value("measured").toInt(), 5);
    EXPECT_EQ(counts.value("failed").toInt(), 0);
    EXPECT_EQ(counts.value("pending").toInt(), 0);
    // 100 at the centre and 100 (1 + 0.05 * 0.9^2) = 104.05 on the ring.
    const double mean = std::accumulate(truth.begin(), truth.end(), 0.0) / 5;
    EXPECT_NEAR(mean, (100 + 4 * 104.05) / 5, 1e-9);
    const QJsonObject u = map.value("uniformity").toObject();
    EXPECT_EQ(u.value("n").toInt(), 5);
    EXPECT_NEAR(u.value("mean").toDouble() / mean, 1, 2e-3);
    EXPECT_NEAR(u.value("rangeOverSumPercent").toDouble(), 100 * 4.05 / 204.05, 0.02);
    EXPECT_TRUE(QFileInfo::exists(mapFile()));

    const ApiReply document = api->get("/api/v1/runs/" + id.toUtf8() + "/document");
    ASSERT_EQ(document.status, 200);
    const QString mapId = document.json().value("id").toString();
    ASSERT_FALSE(mapId.isEmpty());
    const ApiReply page =
        checked(api->get("/api/v1/catalogue/runs?limit=10&map=API%20wafer"), "RunPage");
    ASSERT_EQ(page.status, 200) << page.body.toStdString();
    const QJsonArray runs = page.json().value("runs").toArray();
    ASSERT_EQ(runs.size(), 5) << page.body.toStdString();
    for (const QJsonValue& v : runs) {
        const QJsonObject run = v.toObject();
        const QString label = run.value("sample").toString().section(" site ", 1);
        const auto site = std::find_if(sites.begin(), sites.end(), [&](const QJsonObject& s) {
            return s.value("label").toString() == label;
        });
        ASSERT_NE(site, sites.end()) << run.value("sample").toString().toStdString();
        EXPECT_EQ(run.value("sample").toString(), "API wafer site " + label);
        EXPECT_EQ(run.value("outcome"), "completed");
        EXPECT_NEAR(run.value("mean").toDouble() /
                        sheetResistance(site->value("x").toDouble(), site->value("y").toDouble()),
                    1, 0.005);
    }
    // Each site's run names the map it belongs to.
    const QByteArray storedId =
        QByteArray::number(runs[0].toObject().value("id").toVariant().toLongLong());
    const ApiReply stored = checked(api->get("/api/v1/catalogue/runs/" + storedId), "StoredRun");
    ASSERT_EQ(stored.status, 200);
    EXPECT_EQ(stored.json()["document"].toObject()["map"].toObject()["id"].toString(), mapId);
    // Each site's data files with its run document beside them.
    EXPECT_TRUE(QFileInfo::exists(home.filePath("API wafer site 1 Run.json")));

    // The same map again is complete: refused in the API's words, and a new
    // one is asked for with "new-map".
    QJsonObject same = waferMap(linkAddress(sim), linkConnection());
    const ApiReply complete = checked(api->post("/api/v1/maps", body(same)), "Error");
    EXPECT_EQ(complete.status, 400);
    const QString refusal = complete.json().value("error").toString();
    EXPECT_TRUE(refusal.contains("is complete; give \"new-map\": true")) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains("--")) << refusal.toStdString();
    same["new-map"] = true;
    const ApiReply fresh = checked(api->post("/api/v1/maps", body(same)), "Map");
    ASSERT_EQ(fresh.status, 201) << fresh.body.toStdString();
    EXPECT_EQ(events.until("end", 120000).last().value("state"), "completed");
    EXPECT_TRUE(QFileInfo::exists(home.filePath("API wafer Map (2).json")));
}

// A stop in the middle of a site's ramp ends the map at once, the
// instrument idle and the site pending; the same map asked for again goes
// on from its file and completes the five sites.
TEST_F(RemoteMap, AMapStoppedMidSiteEndsStoppedAndResumes) {
    SimulatorProcess sim(mappedWafer({"--reading-time", "0.05"}));
    startStation();
    EventStream events(api->port());
    QJsonObject slow = waferMap(linkAddress(sim), linkConnection());
    slow["target"] = 100;
    slow["vinc"] = 0.01;
    const ApiReply started = api->post("/api/v1/maps", body(slow));
    ASSERT_EQ(started.status, 201) << started.body.toStdString();
    const QByteArray id = started.json().value("id").toString().toUtf8();
    ASSERT_TRUE(waitForRampStep(events, 3));
    EXPECT_EQ(checked(api->post("/api/v1/stop"), "Status").status, 202);
    const QList<QJsonObject> rest = events.until("end");
    ASSERT_FALSE(rest.isEmpty());
    EXPECT_EQ(rest.last().value("state"), "stopped") << described(rest).toStdString();
    const QList<QJsonObject> stoppedSites = ofType(rest, "site");
    ASSERT_EQ(stoppedSites.size(), 1) << described(rest).toStdString();
    EXPECT_EQ(stoppedSites[0].value("outcome"), "pending");
    EXPECT_TRUE(stoppedSites[0].value("value").isNull());
    EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
    const ApiReply stopped = checked(api->get("/api/v1/maps/" + id), "Map");
    EXPECT_EQ(stopped.json().value("state"), "stopped");
    EXPECT_EQ(stopped.json().value("sites").toObject().value("pending").toInt(), 5);

    const ApiReply again = checked(
        api->post("/api/v1/maps", body(waferMap(linkAddress(sim), linkConnection()))), "Map");
    ASSERT_EQ(again.status, 201) << again.body.toStdString();
    EXPECT_TRUE(again.json().value("resumed").toBool());
    const QList<QJsonObject> resumed = events.until("end", 120000);
    ASSERT_FALSE(resumed.isEmpty());
    EXPECT_EQ(resumed.last().value("state"), "completed") << described(resumed).toStdString();
    EXPECT_EQ(ofType(resumed, "site").size(), 5);
    bool toldResuming = false;
    for (const QJsonObject& e : resumed)
        toldResuming = toldResuming || e.value("text").toString().startsWith("Resuming the map");
    EXPECT_TRUE(toldResuming) << described(resumed).toStdString();
    const ApiReply done =
        checked(api->get("/api/v1/maps/" + again.json().value("id").toString().toUtf8()), "Map");
    EXPECT_EQ(done.json().value("sites").toObject().value("measured").toInt(), 5);
}

#ifndef _WIN32
// A stop while the stage command hangs ends it and what it started at once;
// the instrument is never touched and the site stays pending.
TEST_F(RemoteMap, AStopEndsAHangingStageCommandAndItsGroup) {
    SimulatorProcess sim(mappedWafer());
    const QString pids = home.filePath("pids");
    const QString hang = fpp::test::wafer::writeHangingStage(home.path(), pids);
    ASSERT_FALSE(hang.isEmpty());
    startServer({"--site-command", hang});
    EventStream events(api->port());
    const ApiReply started =
        api->post("/api/v1/maps", body(waferMap(linkAddress(sim), linkConnection())));
    ASSERT_EQ(started.status, 201) << started.body.toStdString();
    ASSERT_TRUE(waitFor([&] { return QFileInfo(pids).size() > 0; }, 20000));
    EXPECT_EQ(checked(api->post("/api/v1/stop"), "Status").status, 202);
    const QList<QJsonObject> seen = events.until("end", 10000);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().value("state"), "stopped") << described(seen).toStdString();
    bool told = false;
    for (const QJsonObject& e : seen)
        told = told || (e.value("type") == "warning" &&
                        e.value("text") == QStringLiteral("The site command %1 was ended by the "
                                                          "stop request; site 1 stays pending")
                                               .arg(hang));
    EXPECT_TRUE(told) << described(seen).toStdString();
    QFile f(pids);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray& pid : f.readAll().trimmed().split(' '))
        EXPECT_TRUE(waitFor([&] { return ::kill(pid.toInt(), 0) != 0; }, 5000))
            << "process " << pid.constData() << " still runs after the stop";
    EXPECT_TRUE(sim.commands().isEmpty());
    const QJsonObject map =
        checked(api->get("/api/v1/maps/" + started.json().value("id").toString().toUtf8()), "Map")
            .json();
    EXPECT_EQ(map.value("state"), "stopped");
    EXPECT_EQ(map.value("sites").toObject().value("pending").toInt(), 5);
}
#endif

// What a client may not give: a program for the server to run, a file for
// it to write or read, a plan it cannot place. 400 naming the member, and
// nothing starts: no run, no map file, the stage never moved.
TEST_F(RemoteMap, MembersAClientMayNotGiveAreRefusedAndNothingStarts) {
    SimulatorProcess sim(mappedWafer());
    startStation();
    const QJsonObject map = waferMap(linkAddress(sim), linkConnection());
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject o = map;
        if (value.isUndefined())
            o.remove(key);
        else
            o[key] = value;
        return o;
    };
    const struct {
        QJsonObject body;
        QString message;
    } cases[] = {
        {with("site-command", stage()), "\"site-command\" is not taken through the API"},
        {with("map-file", home.filePath("elsewhere.json")), "\"map-file\" is not taken"},
        {with("plan", QJsonValue::Undefined), "\"plan\" is needed for a map"},
        {with("plan", home.filePath("sites.csv")), "a site-list file is not read"},
        {with("plan", "3x4"), "A grid is for a rectangle"},
        {with("json", true), "\"json\" is not a setting of one run"},
        {with("edge-exclusion", "wide"), "--edge-exclusion must be a number"},
    };
    for (const auto& c : cases) {
        const ApiReply reply = checked(api->post("/api/v1/maps", body(c.body)), "Error");
        EXPECT_EQ(reply.status, 400) << c.message.toStdString();
        EXPECT_TRUE(reply.json().value("error").toString().contains(c.message))
            << reply.body.toStdString();
    }
    // A run's scope is as it was: the map's members are no setting of one run.
    const ApiReply run = checked(api->post("/api/v1/runs", body(map)), "Error");
    EXPECT_EQ(run.status, 400);
    EXPECT_TRUE(run.json().value("error").toString().contains("\"plan\" is not a setting"));
    const ApiReply status = checked(api->get("/api/v1/status"), "Status");
    EXPECT_FALSE(status.json().value("running").toBool());
    EXPECT_TRUE(status.json().value("run").isNull()) << status.body.toStdString();
    EXPECT_FALSE(QFileInfo::exists(mapFile()));
    EXPECT_FALSE(QFileInfo::exists(home.filePath("elsewhere.json")));
    EXPECT_FALSE(QFileInfo::exists(position()));
}

// A station started without a stage command cannot move the probe: a map is
// refused with the option that gives one named, and nothing starts.
TEST_F(RemoteMap, WithoutAStageCommandAMapIsRefused) {
    SimulatorProcess sim(mappedWafer());
    startServer();
    const ApiReply reply = checked(
        api->post("/api/v1/maps", body(waferMap(linkAddress(sim), linkConnection()))), "Error");
    EXPECT_EQ(reply.status, 400);
    EXPECT_TRUE(reply.json().value("error").toString().contains("--site-command"))
        << reply.body.toStdString();
    EXPECT_FALSE(checked(api->get("/api/v1/status"), "Status").json().value("running").toBool());
    EXPECT_FALSE(QFileInfo::exists(mapFile()));
    EXPECT_EQ(checked(api->get("/api/v1/maps/none"), "Error").status, 404);
}

// The sites of a plan without measuring: where each is, its factor, and the
// plan's problem where the probe does not fit at a site.
TEST_F(RemoteMap, APlanGivesItsSitesWithoutMeasuring) {
    startServer();
    const QJsonObject disc{
        {"geometry", "Circular"}, {"diameter", 100}, {"spacing", 1}, {"plan", "5"}};
    const ApiReply five = checked(api->post("/api/v1/plan", body(disc)), "Plan");
    ASSERT_EQ(five.status, 200) << five.body.toStdString();
    const QJsonArray sites = five.json().value("sites").toArray();
    ASSERT_EQ(sites.size(), 5);
    EXPECT_EQ(five.json().value("count").toInt(), 5);
    EXPECT_TRUE(five.json().value("problem").isNull());
    // The centre, then four sites 45 mm out, a quarter turn apart.
    EXPECT_EQ(sites[0].toObject().value("x").toDouble(), 0);
    EXPECT_EQ(sites[0].toObject().value("y").toDouble(), 0);
    for (int i = 1; i < 5; ++i) {
        const QJsonObject s = sites[i].toObject();
        EXPECT_NEAR(std::hypot(s.value("x").toDouble(), s.value("y").toDouble()), 45, 1e-9);
        const QJsonObject next = sites[i % 4 + 1].toObject();
        EXPECT_NEAR(s.value("x").toDouble() * next.value("x").toDouble() +
                        s.value("y").toDouble() * next.value("y").toDouble(),
                    0, 1e-9); // a quarter turn: the next is at right angles
    }
    // At the centre of a disc a hundred spacings across, the probe is as on
    // an endless sheet.
    EXPECT_NEAR(sites[0].toObject().value("factor").toDouble(), 1, 1e-3);

    QJsonObject grid{{"geometry", "Rectangular"},
                     {"length", 40},
                     {"width", 30},
                     {"spacing", 1},
                     {"plan", "3x4"}};
    const ApiReply twelve = checked(api->post("/api/v1/plan", body(grid)), "Plan");
    ASSERT_EQ(twelve.status, 200) << twelve.body.toStdString();
    EXPECT_EQ(twelve.json().value("sites").toArray().size(), 12);

    QJsonObject atTheEdge = disc;
    atTheEdge["edge-exclusion"] = 0;
    const ApiReply edge = checked(api->post("/api/v1/plan", body(atTheEdge)), "Plan");
    ASSERT_EQ(edge.status, 200) << edge.body.toStdString();
    EXPECT_EQ(edge.json().value("sites").toArray().size(), 5);
    EXPECT_TRUE(edge.json().value("problem").toString().contains("(\"edge-exclusion\")"))
        << edge.body.toStdString();

    QJsonObject seven = disc;
    seven["plan"] = 7;
    const ApiReply refused = checked(api->post("/api/v1/plan", body(seven)), "Error");
    EXPECT_EQ(refused.status, 400) << refused.body.toStdString();
    EXPECT_EQ(checked(api->get("/api/v1/plan"), "Error").status, 405);
}

// The station as a script drives it: three samples and a 5-site map queued
// and run all, the progress followed on the event stream, the second
// sample's run stopped mid-ramp from another request; the queue goes on,
// each item in its order, and every completed run (two samples, the map's
// five sites) is in the catalogue, the stopped one recorded as stopped.
// The samples are measured where the probe rests before the map moves it,
// at the wafer's centre: 100 ohm/sq under a factor of 1 (a disc a hundred
// spacings across), to the four digits the queue shows.
TEST_F(RemoteMap, AQueueOfSamplesAndAMapRunsOnPastARunStoppedMidRamp) {
    SimulatorProcess sim(mappedWafer({"--reading-time", "0.05"}));
    startStation();
    EventStream events(api->port());
    QJsonObject sample = waferMap(linkAddress(sim), linkConnection());
    sample.remove("plan");
    sample["no-save"] = true;
    QList<QJsonObject> items;
    for (const char* name : {"Queue A", "Queue B", "Queue C"}) {
        sample["name"] = name;
        items << QJsonObject{{"kind", "run"}, {"options", sample}};
    }
    QJsonObject slow = items[1]["options"].toObject();
    slow["target"] = 100;
    slow["vinc"] = 0.01;
    items[1]["options"] = slow;
    items << QJsonObject{{"kind", "map"},
                         {"options", waferMap(linkAddress(sim), linkConnection())}};
    for (const QJsonObject& item : items) {
        const ApiReply added = checked(api->post("/api/v1/queue", body(item)), "QueueItem");
        ASSERT_EQ(added.status, 201) << added.body.toStdString();
    }
    ASSERT_EQ(checked(api->post("/api/v1/queue/run"), "Queue").status, 200);

    QStringList ends;
    const auto nextEnd = [&](const char* state, int timeoutMs = 60000) {
        const QList<QJsonObject> seen = events.until("end", timeoutMs);
        EXPECT_FALSE(seen.isEmpty());
        if (seen.isEmpty())
            return seen;
        EXPECT_EQ(seen.last().value("state"), state) << described(seen).toStdString();
        ends << seen.last().value("run").toString();
        return seen;
    };
    nextEnd("completed");
    ASSERT_TRUE(waitForRampStep(events, 3));
    EXPECT_EQ(checked(api->post("/api/v1/stop"), "Status").status, 202);
    nextEnd("stopped");
    nextEnd("completed");
    EXPECT_EQ(ofType(nextEnd("completed", 120000), "site").size(), 5);
    ASSERT_TRUE(waitFor(
        [&] {
            const QJsonObject q = checked(api->get("/api/v1/queue"), "Queue").json();
            return !q.value("active").toBool() &&
                   q.value("items").toArray().last().toObject().value("state") != "running";
        },
        30000));

    const QJsonArray queued =
        checked(api->get("/api/v1/queue"), "Queue").json().value("items").toArray();
    ASSERT_EQ(queued.size(), 4);
    const char* const states[] = {"done", "stopped", "done", "done"};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject item = queued[i].toObject();
        EXPECT_EQ(item.value("state"), states[i]) << i;
        EXPECT_EQ(item.value("runId").toString(), ends.value(i)) << "in the queue's order, " << i;
    }
    for (const int i : {0, 2}) {
        const QString result = queued[i].toObject().value("result").toString();
        EXPECT_NEAR(result.section(' ', 0, 0).toDouble() / centre, 1, 0.005)
            << result.toStdString();
    }
    EXPECT_TRUE(queued[3].toObject().value("result").toString().startsWith("5 sites: "))
        << queued[3].toObject().value("result").toString().toStdString();

    const struct {
        const char* query;
        int runs;
        const char* outcome;
    } catalogued[] = {{"sample=Queue%20A", 1, "completed"},
                      {"sample=Queue%20B", 1, "stopped"},
                      {"sample=Queue%20C", 1, "completed"},
                      {"map=API%20wafer&limit=10", 5, "completed"}};
    for (const auto& c : catalogued) {
        const ApiReply page =
            checked(api->get(QByteArray("/api/v1/catalogue/runs?") + c.query), "RunPage");
        const QJsonArray runs = page.json().value("runs").toArray();
        ASSERT_EQ(runs.size(), c.runs) << c.query << ": " << page.body.toStdString();
        for (const QJsonValue& run : runs)
            EXPECT_EQ(run.toObject().value("outcome"), c.outcome) << c.query;
    }
    EXPECT_FALSE(checked(api->get("/api/v1/status"), "Status").json().value("running").toBool());
    EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
}

} // namespace
} // namespace fpp::test
