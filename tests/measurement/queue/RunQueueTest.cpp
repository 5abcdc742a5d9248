// SPDX-License-Identifier: MIT
// The run queue: order, what each item's end makes of it, pause and skip,
// a station busy with another's run, and the queue's file.
#include "measurement/queue/RunQueue.h"

#include "measurement/queue/QueueRequest.h"
#include "measurement/request/RunStarter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace fpp::test {
namespace {

using State = QueueItem::State;
using Kind = QueueItem::Kind;

// A run starter whose runs end when the test says so, as a front end's do:
// the state and document first, then the end observers.
class FakeStarter : public RunStarter {
public:
    struct Run {
        QString id;
        RunRequest request;
        QString state = QStringLiteral("running");
        QStringList warnings;
        std::optional<QJsonObject> document;
    };
    std::vector<Run> runs;
    bool othersRun = false; // another front end's run is under way
    QString refusal;        // the next start is refused with this
    int stops = 0;

    Started start(const RunRequest& request) override {
        Started started;
        if (othersRun || running()) {
            started.busy = true;
            started.refusal = QStringLiteral("A run is under way; stop it or wait for its end");
            return started;
        }
        if (!refusal.isEmpty()) {
            started.refusal = std::exchange(refusal, QString());
            return started;
        }
        Run run;
        run.id = QStringLiteral("run-%1").arg(runs.size() + 1);
        run.request = request;
        runs.push_back(run);
        started.id = run.id;
        return started;
    }
    bool stop() override {
        if (!running())
            return false;
        ++stops;
        return true;
    }
    bool running() const override {
        return !runs.empty() && runs.back().state == QLatin1String("running");
    }
    QJsonObject status() const override { return {}; }
    std::optional<QJsonObject> run(const QString& id) const override {
        for (const Run& r : runs)
            if (r.id == id)
                return QJsonObject{{"id", r.id},
                                   {"kind", r.request.map ? "map" : "run"},
                                   {"state", r.state},
                                   {"warnings", QJsonArray::fromStringList(r.warnings)}};
        return std::nullopt;
    }
    std::optional<QJsonObject> document(const QString& id) const override {
        for (const Run& r : runs)
            if (r.id == id)
                return r.document;
        return std::nullopt;
    }

    // Ends the run under way; a mean (ohm/sq) gives it a document.
    void end(const QString& state, double mean = std::numeric_limits<double>::quiet_NaN(),
             double deviation = 0, const QStringList& warnings = {}) {
        Run& r = runs.back();
        r.state = state;
        r.warnings = warnings;
        if (std::isfinite(mean))
            r.document = QJsonObject{
                {"results", QJsonObject{{"mean_ohm_sq", mean}, {"deviation_ohm_sq", deviation}}}};
        emitEnded(r.id);
    }
    // Another front end's run ends.
    void endOthers() {
        othersRun = false;
        emitEnded(QStringLiteral("the window's run"));
    }
};

QJsonObject sample(const QString& name) {
    return {{"name", name}, {"no-save", true}};
}

class RunQueueTest : public ::testing::Test {
protected:
    TempDir dir;
    FakeStarter starter;
    QString file = dir.filePath("Queue.json");
    // The queue of the program that runs first; a restart ends it.
    std::optional<RunQueue> first{std::in_place, starter, file};
    RunQueue& queue = *first;

    QString add(const QString& name) {
        const RunQueue::Added added = queue.add(Kind::Run, sample(name), "api");
        EXPECT_TRUE(added.error.isEmpty()) << added.error.toStdString();
        return added.id;
    }
    QStringList samples() const {
        QStringList out;
        for (const QueueItem& item : queue.items())
            out << item.sample;
        return out;
    }
    QList<State> states() const {
        QList<State> out;
        for (const QueueItem& item : queue.items())
            out << item.state;
        return out;
    }
    // The queue has taken the starter's end: the item is no longer running.
    bool settled(const QString& id) {
        return waitFor([&] { return queue.item(id) && queue.item(id)->state != State::Running; });
    }
    QString runSample(std::size_t index) const { return starter.runs.at(index).request.sample; }
};

// Items run in the queue's order, as moved and removed; the running item
// cannot be removed; the end of the last tells that the queue is finished.
TEST_F(RunQueueTest, ItemsRunInTheOrderGivenMovedAndRemoved) {
    const QString a = add("A");
    const QString b = add("B");
    const QString c = add("C");
    EXPECT_TRUE(queue.move(c, 0));
    EXPECT_EQ(samples(), QStringList({"C", "A", "B"}));
    EXPECT_TRUE(queue.move(c, 2));
    EXPECT_EQ(samples(), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(queue.move(b, 0));
    EXPECT_EQ(samples(), QStringList({"B", "A", "C"}));
    EXPECT_FALSE(queue.move(b, 3));
    EXPECT_FALSE(queue.move(b, -1));
    EXPECT_FALSE(queue.move("no such item", 0));
    EXPECT_TRUE(queue.remove(a));
    EXPECT_FALSE(queue.remove(a));
    EXPECT_EQ(samples(), QStringList({"B", "C"}));

    int finished = 0;
    QObject::connect(&queue, &RunQueue::finished, [&] { ++finished; });
    queue.runAll();
    EXPECT_TRUE(queue.active());
    ASSERT_EQ(starter.runs.size(), 1u);
    EXPECT_EQ(runSample(0), "B");
    EXPECT_EQ(queue.item(b)->runId, starter.runs[0].id);
    EXPECT_FALSE(queue.remove(b)) << "the running item stays";
    starter.end("completed", 250);
    ASSERT_TRUE(settled(b));
    ASSERT_EQ(starter.runs.size(), 2u);
    EXPECT_EQ(runSample(1), "C");
    EXPECT_EQ(finished, 0);
    starter.end("completed", 250);
    ASSERT_TRUE(settled(c));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(queue.active());
    EXPECT_EQ(states(), QList<State>({State::Done, State::Done}));
}

// What an item's end makes of it: the run's state, its first warning, and
// the sheet resistance as the window's result fields show it (at most four
// significant digits, no trailing zeros, and an SI prefix for the mean and
// for the population deviation: 0.2 is 200 m), or why it did not start.
TEST_F(RunQueueTest, EachEndGivesTheItemItsStateAndResult) {
    const QString perSquare = QStringLiteral("\u03A9/square");
    const struct {
        const char* name;
        QString state;
        double mean;
        double deviation;
        QStringList warnings;
        State want;
        QString result;
    } cases[] = {
        {"completed",
         "completed",
         237.71,
         0.2,
         {},
         State::Done,
         "237.7 " + perSquare + " \u00B1 200 m" + perSquare},
        {"kilo-ohms",
         "completed",
         95304,
         12,
         {},
         State::Done,
         "95.3 k" + perSquare + " \u00B1 12 " + perSquare},
        {"a warning",
         "completed",
         100,
         0,
         {"Forward and reverse differ by 2 %"},
         State::Warning,
         "100 " + perSquare + " \u00B1 0 " + perSquare + "; Forward and reverse differ by 2 %"},
        {"stopped", "stopped", NAN, 0, {}, State::Stopped, "stopped"},
        {"failed",
         "failed",
         NAN,
         0,
         {"The instrument did not answer"},
         State::Failed,
         "The instrument did not answer"},
    };
    for (const auto& c : cases) {
        const QString id = add(c.name);
        queue.runAll();
        ASSERT_TRUE(starter.running()) << c.name;
        starter.end(c.state, c.mean, c.deviation, c.warnings);
        ASSERT_TRUE(settled(id)) << c.name;
        EXPECT_EQ(queue.item(id)->state, c.want) << c.name;
        EXPECT_EQ(queue.item(id)->result, c.result) << c.name;
    }
    // A start the starter refuses for a bad input fails the item with its
    // reason, and the next one runs.
    starter.refusal = "The save folder /nowhere does not exist";
    const QString refused = add("refused");
    const QString next = add("next");
    queue.runAll();
    EXPECT_EQ(queue.item(refused)->state, State::Failed);
    EXPECT_EQ(queue.item(refused)->result, "The save folder /nowhere does not exist");
    EXPECT_EQ(queue.item(next)->state, State::Running);
}

// Unattended, a failed item does not stop the queue; asked to, the queue
// pauses after it with the rest still waiting.
TEST_F(RunQueueTest, AFailureStopsTheQueueOnlyWhenAskedTo) {
    for (const bool stopOnFailure : {false, true}) {
        RunQueue own(starter, dir.filePath(stopOnFailure ? "stops.json" : "goes on.json"));
        own.setStopOnFailure(stopOnFailure);
        const QString first = own.add(Kind::Run, sample("fails"), "api").id;
        const QString second = own.add(Kind::Run, sample("after"), "api").id;
        const std::size_t before = starter.runs.size();
        own.runAll();
        starter.end("failed", NAN, 0, {"Unexpected error: lost"});
        ASSERT_TRUE(waitFor([&] { return own.item(first)->state == State::Failed; }));
        EXPECT_EQ(own.item(second)->state, stopOnFailure ? State::Waiting : State::Running)
            << stopOnFailure;
        EXPECT_EQ(starter.runs.size(), before + (stopOnFailure ? 1 : 2)) << stopOnFailure;
        EXPECT_EQ(own.active(), !stopOnFailure);
        if (!stopOnFailure)
            starter.end("completed", 1);
        ASSERT_TRUE(waitFor([&] { return !starter.running(); }));
    }
}

// Pause after the current item: it ends as it would, nothing further
// starts until run all is asked for again.
TEST_F(RunQueueTest, PauseLetsTheRunningItemFinishAndStartsNothingMore) {
    const QString a = add("A");
    const QString b = add("B");
    queue.runAll();
    queue.pauseAfterCurrent();
    EXPECT_FALSE(queue.active());
    EXPECT_EQ(queue.item(a)->state, State::Running);
    starter.end("completed", 250);
    ASSERT_TRUE(settled(a));
    EXPECT_EQ(queue.item(a)->state, State::Done);
    // The next start would have come in the same call that ended A.
    EXPECT_EQ(starter.runs.size(), 1u);
    EXPECT_EQ(queue.item(b)->state, State::Waiting);
    queue.runAll();
    ASSERT_EQ(starter.runs.size(), 2u);
    EXPECT_EQ(runSample(1), "B");
}

// A skipped waiting item never runs; the running one is stopped and is
// skipped, not stopped, once its run has ended. Ended items stay as they are.
TEST_F(RunQueueTest, SkipPassesOverWaitingAndRunningItems) {
    const QString a = add("A");
    const QString b = add("B");
    const QString c = add("C");
    queue.runAll();
    EXPECT_TRUE(queue.skip(b));
    EXPECT_EQ(queue.item(b)->state, State::Skipped);
    EXPECT_TRUE(queue.skip(a));
    EXPECT_EQ(starter.stops, 1);
    EXPECT_EQ(queue.item(a)->state, State::Running) << "until its run has ended";
    starter.end("stopped");
    ASSERT_TRUE(settled(a));
    EXPECT_EQ(queue.item(a)->state, State::Skipped);
    ASSERT_EQ(starter.runs.size(), 2u);
    EXPECT_EQ(runSample(1), "C");
    EXPECT_FALSE(queue.skip(a));
    EXPECT_FALSE(queue.skip("no such item"));
}

// Another's run under way (the window's own): the item waits, and starts
// when that run has ended.
TEST_F(RunQueueTest, AStartRefusedAsBusyIsTriedAgainAtTheNextEnd) {
    QStringList messages;
    QObject::connect(&queue, &RunQueue::message, [&](const QString& m) { messages << m; });
    starter.othersRun = true;
    const QString a = add("A");
    queue.runAll();
    EXPECT_TRUE(starter.runs.empty());
    EXPECT_EQ(queue.item(a)->state, State::Waiting);
    EXPECT_TRUE(queue.active());
    EXPECT_TRUE(messages.filter("waits: A run is under way").size() == 1)
        << messages.join('\n').toStdString();
    starter.endOthers();
    ASSERT_TRUE(waitFor([&] { return queue.item(a)->state == State::Running; }));
    ASSERT_EQ(starter.runs.size(), 1u);
    EXPECT_EQ(runSample(0), "A");
}

// Items are refused at add with the parser's own message, and nothing is
// added: a map's members in a run, a map's plan that is a file, a stage
// command a client names.
TEST_F(RunQueueTest, BadOptionsAreRefusedWhenAdded) {
    const struct {
        Kind kind;
        QJsonObject options;
        QString message;
    } cases[] = {
        {Kind::Run, {{"bogus", 1}}, "unknown field \"bogus\""},
        {Kind::Run, {{"repeats", 0}}, "--repeats must be a whole number from 1 to 500"},
        {Kind::Run, {{"plan", "5"}}, "\"plan\" is not a setting of one run"},
        {Kind::Map, {{"plan", "sites.csv"}}, "\"plan\" must be a pattern of sites"},
        {Kind::Map,
         {{"plan", "5"}, {"site-command", "stage"}},
         "\"site-command\" is not taken through the API"},
        // What no instrument is needed to see: said when added, not when the
        // item's turn comes in an unattended queue.
        {Kind::Run, {{"target", 0}}, "Target current must not be zero"},
        {Kind::Map,
         {{"plan", "5"}, {"length", 3}, {"width", 3}},
         "The outer probes lie outside the sample: the sample length must be at least 3 probe "
         "spacings"},
    };
    for (const auto& c : cases) {
        const RunQueue::Added added = queue.add(c.kind, c.options, "api");
        EXPECT_TRUE(added.id.isEmpty());
        EXPECT_TRUE(added.error.startsWith(c.message)) << added.error.toStdString();
    }
    EXPECT_TRUE(queue.items().empty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A map item starts as a map (its plan in the request's map part) and its
// result is its sites' mean and sample standard deviation, from the map's
// uniformity: 5 sites of 101.2 ohm/sq on average, 2.05 apart, read
// "101.2" and "2.05" to four digits.
TEST_F(RunQueueTest, AMapItemStartsAMapAndGivesItsUniformity) {
    QJsonObject options = sample("Wafer");
    options["plan"] = "5";
    options["geometry"] = "Circular";
    options["diameter"] = 100;
    const RunQueue::Added added = queue.add(Kind::Map, options, "api");
    ASSERT_TRUE(added.error.isEmpty()) << added.error.toStdString();
    EXPECT_EQ(queue.item(added.id)->kind, Kind::Map);
    queue.runAll();
    ASSERT_EQ(starter.runs.size(), 1u);
    const RunRequest& request = starter.runs[0].request;
    ASSERT_TRUE(request.map.has_value());
    EXPECT_EQ(request.map->plan, "5");
    EXPECT_EQ(request.settings.geometry, "Circular");
    EXPECT_EQ(request.sample, "Wafer");
    starter.runs[0].document = QJsonObject{
        {"uniformity", QJsonObject{{"n", 5}, {"mean", 101.2}, {"standardDeviation", 2.05}}}};
    starter.end("completed");
    ASSERT_TRUE(settled(added.id));
    EXPECT_EQ(queue.item(added.id)->state, State::Done);
    EXPECT_EQ(queue.item(added.id)->result,
              QString("5 sites: 101.2 \u03A9/square \u00B1 2.05 \u03A9/square"));
}

// The whole queue is in its file after each change; read back, it holds
// the same items, the running one waiting again, and nothing starts.
TEST_F(RunQueueTest, TheQueueSurvivesARestartAndDoesNotStartByItself) {
    queue.setStopOnFailure(true);
    const QString done = add("done");
    const QString running = add("running");
    const QString waiting = add("waiting");
    queue.runAll();
    starter.end("completed", 250);
    ASSERT_TRUE(settled(done));
    ASSERT_EQ(queue.item(running)->state, State::Running);
    const std::vector<QueueItem> before = queue.items();
    const QString doneResult = queue.item(done)->result;
    first.reset(); // the program ends with an item running

    FakeStarter restarted;
    RunQueue again(restarted, file);
    ASSERT_EQ(again.load(), std::nullopt);
    ASSERT_EQ(again.items().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const QueueItem& was = before[i];
        const QueueItem& is = again.items()[i];
        EXPECT_EQ(is.id, was.id);
        EXPECT_EQ(is.kind, was.kind);
        EXPECT_EQ(is.options, was.options);
        EXPECT_EQ(is.sample, was.sample);
        EXPECT_EQ(is.addedBy, "api");
        EXPECT_EQ(is.added.toMSecsSinceEpoch(), was.added.toMSecsSinceEpoch());
    }
    EXPECT_EQ(again.item(done)->state, State::Done);
    EXPECT_EQ(again.item(done)->result, doneResult);
    EXPECT_EQ(again.item(running)->state, State::Waiting);
    EXPECT_TRUE(again.item(running)->runId.isEmpty());
    EXPECT_EQ(again.item(waiting)->state, State::Waiting);
    EXPECT_TRUE(again.stopOnFailure());
    EXPECT_FALSE(again.active());
    EXPECT_TRUE(restarted.runs.empty());
    again.runAll();
    ASSERT_EQ(restarted.runs.size(), 1u);
    EXPECT_EQ(restarted.runs[0].request.sample, "running");
}

// Two programs never share a queue file: the second is told whose it is,
// takes no item and leaves the file as the first wrote it; once the first
// has ended, its queue is the next one's.
TEST_F(RunQueueTest, AQueueFileIsOneProgramsAtATime) {
    const QString id = add("first's");
    const QByteArray written = readBytes(file);
    {
        FakeStarter other;
        RunQueue second(other, file);
        const auto error = second.load();
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains("is in use by another program")) << error->toStdString();
        EXPECT_TRUE(second.items().empty());
        const RunQueue::Added refused = second.add(Kind::Run, sample("second's"), "api");
        EXPECT_EQ(refused.error, *error);
        EXPECT_TRUE(refused.id.isEmpty());
        EXPECT_EQ(readBytes(file), written);
    }
    first.reset();
    FakeStarter later;
    RunQueue next(later, file);
    ASSERT_EQ(next.load(), std::nullopt);
    ASSERT_EQ(next.items().size(), 1u);
    EXPECT_EQ(next.items()[0].id, id);
}

// A file that cannot be read is kept aside whole, the queue starts empty
// and says where the file went; the next save writes a new queue file.
TEST_F(RunQueueTest, ABrokenFileIsKeptAsideAndTheQueueStartsEmpty) {
    const QString id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const QJsonObject item{
        {"id", id},      {"kind", "run"},      {"options", sample("x")},
        {"sample", "x"}, {"state", "waiting"}, {"result", ""},
        {"runId", ""},   {"addedBy", "api"},   {"added", "2026-12-30T10:00:00.000+00:00"}};
    QJsonObject badState = item;
    badState["state"] = "lost";
    const auto queueOf = [](const QJsonArray& items) {
        return QJsonDocument(QJsonObject{{"items", items}}).toJson();
    };
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"no JSON", "{\"items\": [", "it is no JSON"},
        {"no list", "[1, 2]", "it holds no \"items\" list"},
        {"a bad state", queueOf({badState}), "item 1: \"state\" must be one of"},
        {"the same item twice", queueOf({item, item}), "item 2: its id " + id},
        {"too large", QByteArray(RunQueue::maxFileBytes + 1, ' '), "it is larger than 8 MiB"},
    };
    int kept = 0;
    for (const auto& c : cases) {
        QFile::remove(file);
        dir.writeFile("Queue.json", c.bytes);
        FakeStarter fresh;
        RunQueue broken(fresh, file);
        const auto error = broken.load();
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_TRUE(error->contains(c.reason)) << c.name << ": " << error->toStdString();
        const QString aside = dir.filePath(++kept == 1 ? "Queue.broken.json"
                                                       : QString("Queue.broken %1.json").arg(kept));
        EXPECT_TRUE(error->contains(QDir::toNativeSeparators(aside))) << error->toStdString();
        EXPECT_EQ(readBytes(aside), c.bytes) << c.name;
        EXPECT_FALSE(QFileInfo::exists(file)) << c.name;
        EXPECT_TRUE(broken.items().empty());
        ASSERT_TRUE(broken.add(Kind::Run, sample("new"), "api").error.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(file)) << c.name;
    }
    // A file as the queue writes it reads back.
    QFile::remove(file);
    dir.writeFile("Queue.json", queueOf({item}));
    RunQueue good(starter, file);
    EXPECT_EQ(good.load(), std::nullopt);
    ASSERT_EQ(good.items().size(), 1u);
    EXPECT_EQ(good.items()[0].id, id);
}

} // namespace
} // namespace fpp::test
