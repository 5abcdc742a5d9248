// SPDX-License-Identifier: MIT
#include "measurement/catalogue/CatalogueStore.h"

#include "CatalogueEngine.h"
#include "SampleRuns.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using fpp::test::CatalogueEngine;
using fpp::test::completedRun;
using fpp::test::Engine;
using fpp::test::jsonOf;
using Status = StoreOutcome::Status;

namespace {

// uuid -> how often the catalogue holds it, with each document checked whole.
std::map<QString, int> countsIn(const QString& url, const std::vector<RunDocument>& expected) {
    // Opens a connection of its own instead of asking the store under test, so the counts show
    // what the catalogue itself holds.
    std::map<QString, int> counts;
    auto opened = Catalogue::open(url);
    EXPECT_TRUE(opened.ok()) << opened.error.toStdString();
    // The empty map also fails the caller's comparison with once(), as the expected map has at
    // least one entry.
    if (!opened.ok())
        return counts;
    const auto runs = (*opened.value)->list();
    EXPECT_TRUE(runs.ok()) << runs.error.toStdString();
    // A failed list() holds no value. Falling back to an empty list lets the test go on to report
    // the wrong counts.
    for (const StoredRun& run : runs.value.value_or(std::vector<StoredRun>{})) {
        // A new key starts at 0, so a run held under two ids counts as 2 and no longer matches
        // once().
        ++counts[run.document.uuid.toString()];
        for (const RunDocument& doc : expected) {
            if (doc.uuid == run.document.uuid) {
                EXPECT_EQ(jsonOf(run.document), jsonOf(doc));
            }
        }
    }
    return counts;
}

// The counts that countsIn() must give when no run is lost or doubled: 1 for the uuid of each
// document passed in.
std::map<QString, int> once(const std::vector<RunDocument>& runs) {
    std::map<QString, int> counts;
    for (const RunDocument& doc : runs)
        counts[doc.uuid.toString()] = 1;
    return counts;
}

} // namespace

// The lab server stops between two runs: the second run lands in the local
// catalogue and the user is told; after the server is back, the flush sends
// it, exactly once, and a later flush sends nothing more.
TEST(CatalogueStoreTest, RunDuringAnOutageLandsLocallyThenInTheLabOnce) {
    // PostgreSQL only, because the test has to stop and start the server under a store that stays
    // open.
    CatalogueEngine lab(Engine::Postgresql);
    if (!lab.problem().isEmpty())
        GTEST_SKIP() << lab.problem().toStdString();
    // The local catalogue gets a folder apart from the lab's, so the presence of its file can be
    // checked on its own.
    fpp::test::TempDir station;
    const QString localUrl =
        QStringLiteral("sqlite:") + station.filePath(QStringLiteral("catalogue.sqlite"));
    CatalogueStore store(lab.url(), localUrl);
    const std::vector<RunDocument> runs = {
        completedRun(QStringLiteral("A"), QStringLiteral("kb"), 0),
        completedRun(QStringLiteral("B"), QStringLiteral("kb"), 5),
        completedRun(QStringLiteral("C"), QStringLiteral("kb"), 10),
        completedRun(QStringLiteral("D"), QStringLiteral("kb"), 15)};

    EXPECT_EQ(store.store(runs[0]).status, Status::Stored);
    // The local catalogue is made only when it is needed: a run that the lab took leaves no file
    // at the station.
    EXPECT_FALSE(QFile::exists(station.filePath(QStringLiteral("catalogue.sqlite"))));

    // A restart between runs: the held connection is stale and reconnects.
    ASSERT_TRUE(CatalogueEngine::server().stop());
    ASSERT_TRUE(CatalogueEngine::server().start());
    EXPECT_EQ(store.store(runs[1]).status, Status::Stored);

    ASSERT_TRUE(CatalogueEngine::server().stop());
    const StoreOutcome during = store.store(runs[2]);
    EXPECT_EQ(during.status, Status::KeptLocally);
    EXPECT_TRUE(during.message.startsWith(QStringLiteral(
        "The lab catalogue cannot be reached, so the run is kept in the local catalogue ")))
        << during.message.toStdString();
    EXPECT_EQ(store.pendingCount(), 1);
    // A flush while the server is down must lose nothing: none sent, the one run still waiting,
    // and a message for the user.
    const FlushOutcome whileDown = store.flushPending();
    EXPECT_EQ(whileDown.sent, 0);
    EXPECT_EQ(whileDown.waiting, 1);
    EXPECT_FALSE(whileDown.message.isEmpty());

    ASSERT_TRUE(CatalogueEngine::server().start());
    const FlushOutcome flushed = store.flushPending();
    EXPECT_EQ(flushed.sent, 1);
    EXPECT_EQ(flushed.waiting, 0);
    EXPECT_EQ(flushed.message, QString());
    // Sending clears the local pending mark. If it stayed set, this second flush would send the
    // run again and report 1.
    EXPECT_EQ(store.flushPending().sent, 0);
    EXPECT_EQ(store.store(runs[3]).status, Status::Stored);
    EXPECT_EQ(store.pendingCount(), 0);

    // Runs A, B and D went straight to the lab and C went through the local catalogue. All four
    // must be there, once each.
    EXPECT_EQ(countsIn(lab.url(), runs), once(runs));
}

// The program ended after the lab took a pending run and before the local
// mark was cleared: the next flush sends it again and the lab keeps one.
TEST(CatalogueStoreTest, ARunSentTwiceAfterACrashIsStoredOnce) {
    fpp::test::TempDir dir;
    const QString labUrl =
        QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("lab/catalogue.sqlite"));
    const QString localUrl =
        QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("station/catalogue.sqlite"));
    const RunDocument run = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    {
        // Builds the state after the crash by hand: the run is pending in the local catalogue
        // (second argument true) and already in the lab. The inner scope closes both catalogues
        // before the store opens them.
        auto local = Catalogue::open(localUrl);
        ASSERT_TRUE(local.ok());
        ASSERT_TRUE((*local.value)->add(run, true).ok());
        auto lab = Catalogue::open(labUrl);
        ASSERT_TRUE(lab.ok());
        ASSERT_TRUE((*lab.value)->add(run).ok());
    }
    CatalogueStore store(labUrl, localUrl);
    EXPECT_EQ(store.pendingCount(), 1);
    // The lab already has this uuid, and adding it again succeeds without a second row. The run
    // therefore counts as sent and its mark is cleared.
    EXPECT_EQ(store.flushPending().sent, 1);
    EXPECT_EQ(store.pendingCount(), 0);
    EXPECT_EQ(countsIn(labUrl, {run}), once({run}));
}

// A lab catalogue on a share that is not mounted (its folder cannot be made)
// queues like an unreachable server.
TEST(CatalogueStoreTest, UnreachableSqliteShareQueuesToo) {
    fpp::test::TempDir dir;
    // A plain file sits where the lab's folder should be, so the folder cannot be made and the
    // catalogue cannot be opened.
    const QString blocker = dir.writeFile(QStringLiteral("share"), "not a folder");
    const QString labUrl =
        QStringLiteral("sqlite:") + blocker + QStringLiteral("/catalogue.sqlite");
    const QString localUrl =
        QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("station/catalogue.sqlite"));
    CatalogueStore store(labUrl, localUrl);
    const RunDocument run = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    EXPECT_EQ(store.store(run).status, Status::KeptLocally);
    // With the file gone the folder can be made, as if the share had been mounted. The same store
    // must notice this without being built again.
    ASSERT_TRUE(QFile::remove(blocker));
    const RunDocument next = completedRun(QStringLiteral("ITO-8"), QStringLiteral("kb"), 3);
    // Storing a new run also sends the ones that wait, with no call to flushPending(). The message
    // counts the earlier runs only: 1 here, although two reach the lab.
    const StoreOutcome stored = store.store(next);
    EXPECT_EQ(stored.status, Status::Stored);
    EXPECT_EQ(stored.message,
              QStringLiteral("1 earlier run(s) kept locally were sent to the lab catalogue."));
    EXPECT_EQ(countsIn(labUrl, {run, next}), once({run, next}));
}

// The lab and the local address are the same, so there is no second place to keep a run when the
// first one fails.
TEST(CatalogueStoreTest, WithoutALabCatalogueFailureIsReportedNotQueued) {
    fpp::test::TempDir dir;
    const QString blocker = dir.writeFile(QStringLiteral("share"), "not a folder");
    const QString url = QStringLiteral("sqlite:") + blocker + QStringLiteral("/catalogue.sqlite");
    CatalogueStore store(url, url);
    EXPECT_FALSE(store.queues());
    const StoreOutcome outcome =
        store.store(completedRun(QStringLiteral("S"), QStringLiteral("op")));
    // The status must not be KeptLocally, since the run was written nowhere. The message passes on
    // the reason why the catalogue could not be opened.
    EXPECT_EQ(outcome.status, Status::Failed);
    EXPECT_TRUE(
        outcome.message.startsWith(QStringLiteral("Could not create the catalogue sqlite:")))
        << outcome.message.toStdString();
}
