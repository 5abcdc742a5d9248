// SPDX-License-Identifier: MIT
#include "measurement/catalogue/CatalogueStore.h"

#include "CatalogueEngine.h"
#include "SampleRuns.h"
#include "measurement/catalogue/CatalogueSchema.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <future>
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
        auto local = Catalogue::open(localUrl);
        ASSERT_TRUE(local.ok());
        ASSERT_TRUE(
            (*local.value)->add(run, CatalogueUrl::parse(labUrl, nullptr)->destination()).ok());
        auto lab = Catalogue::open(labUrl);
        ASSERT_TRUE(lab.ok());
        ASSERT_TRUE((*lab.value)->add(run).ok());
    }
    CatalogueStore store(labUrl, localUrl);
    EXPECT_EQ(store.pendingCount(), 1);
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

namespace {

// A plain SQLite connection of the test's own to a catalogue file, outside
// the library: to hold its lock, or to change it behind the library's back.
class RawSqlite {
public:
    explicit RawSqlite(const QString& path) : name_(QStringLiteral("raw-") + path) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(path);
        db_.open();
    }
    ~RawSqlite() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    bool exec(const QString& statement) { return QSqlQuery(db_).exec(statement); }

private:
    QString name_;
    QSqlDatabase db_;
};

QString sqliteUrl(const QString& path) {
    return QStringLiteral("sqlite:") + path;
}

// A lab catalogue on a share that is not mounted: its folder is a file.
QString awayLab(const fpp::test::TempDir& dir) {
    const QString blocker = dir.writeFile(QStringLiteral("share"), "not a folder");
    return sqliteUrl(blocker + QStringLiteral("/catalogue.sqlite"));
}

} // namespace

// A run kept for one lab catalogue waits for that one: a later run to a
// scratch file, or to an in-memory catalogue, neither receives it nor marks
// it sent; the run goes to its own lab catalogue once that is back.
TEST(CatalogueStoreTest, AKeptRunGoesOnlyToTheCatalogueItWasMeantFor) {
    fpp::test::TempDir dir;
    const QString labUrl = awayLab(dir);
    const QString localUrl = sqliteUrl(dir.filePath(QStringLiteral("station/catalogue.sqlite")));
    const QString scratchUrl = sqliteUrl(dir.filePath(QStringLiteral("scratch.sqlite")));
    const RunDocument forLab = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    const RunDocument scratch = completedRun(QStringLiteral("try"), QStringLiteral("kb"), 3);
    const RunDocument inMemory = completedRun(QStringLiteral("tmp"), QStringLiteral("kb"), 6);

    ASSERT_EQ(CatalogueStore(labUrl, localUrl).store(forLab).status, Status::KeptLocally);
    for (const auto& [url, run] :
         {std::pair{scratchUrl, scratch}, std::pair{QStringLiteral("sqlite::memory:"), inMemory}}) {
        CatalogueStore other(url, localUrl);
        const StoreOutcome stored = other.store(run);
        EXPECT_EQ(stored.status, Status::Stored) << url.toStdString();
        EXPECT_EQ(stored.message, QString()) << "nothing waits for " << url.toStdString();
        EXPECT_EQ(other.pendingCount(), 0);
    }
    EXPECT_EQ(countsIn(scratchUrl, {scratch}), once({scratch}));

    CatalogueStore lab(labUrl, localUrl);
    EXPECT_EQ(lab.pendingCount(), 1);
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("share"))));
    const FlushOutcome flushed = lab.flushPending();
    EXPECT_EQ(flushed.sent, 1) << flushed.message.toStdString();
    EXPECT_EQ(countsIn(labUrl, {forLab}), once({forLab}));
}

namespace {

struct FileFault {
    const char* name;
    // Makes the lab catalogue's file at path faulty; gives false when it cannot.
    std::function<bool(const QString& path)> make;
    const char* said; // in the message, after the file's address
};

bool catalogueWithOneRun(const QString& path) {
    auto opened = Catalogue::open(sqliteUrl(path));
    return opened.ok() &&
           (*opened.value)->add(completedRun(QStringLiteral("S"), QStringLiteral("op"))).ok();
}

} // namespace

// A lab catalogue that is an SQLite file with a fault of its own is no lab
// catalogue that is away: the message names the file and what is wrong with
// it, the run is not kept locally for it (no local catalogue is made), and a
// file that is there is left as it was.
TEST(CatalogueStoreTest, AFaultySqliteFileIsToldAndNotQueued) {
    std::unique_ptr<RawSqlite> holder;
    const FileFault faults[] = {
        {"not a database",
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) &&
                    file.write(QByteArray("time,sample\r\n1,ITO\r\n").repeated(64)) > 0;
         },
         "the file is not an SQLite database"},
        {"damaged",
         [](const QString& path) {
             if (!catalogueWithOneRun(path))
                 return false;
             QFile file(path);
             // The first page's tree header, after the 100-byte file header.
             return file.open(QIODevice::ReadWrite) && file.seek(100) &&
                    file.write(QByteArray(400, '\xA5')) == 400;
         },
         "the file is damaged"},
        {"newer schema",
         [](const QString& path) {
             return catalogueWithOneRun(path) &&
                    RawSqlite(path).exec(
                        QStringLiteral("INSERT INTO schema_version VALUES (%1, 'later')")
                            .arg(CatalogueSchema::currentVersion + 1));
         },
         "newer than this program knows"},
        {"a folder", [](const QString& path) { return QDir().mkpath(path); },
         "is a folder, not a catalogue file"},
        {"locked",
         [&holder](const QString& path) {
             if (!catalogueWithOneRun(path))
                 return false;
             holder = std::make_unique<RawSqlite>(path);
             return holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
         },
         "the file is locked by another program"},
    };
    for (const FileFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        fpp::test::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("lab.sqlite"));
        ASSERT_TRUE(fault.make(path));
        const QByteArray before = QFileInfo(path).isFile() ? fpp::test::readBytes(path) : "";
        const QString localPath = dir.filePath(QStringLiteral("station/catalogue.sqlite"));
        CatalogueStore store(sqliteUrl(path), sqliteUrl(localPath), 300);
        const StoreOutcome outcome =
            store.store(completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb")));
        EXPECT_EQ(outcome.status, Status::Failed);
        EXPECT_TRUE(outcome.message.contains(QStringLiteral("sqlite:") + path))
            << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(fault.said)))
            << outcome.message.toStdString();
        EXPECT_FALSE(outcome.message.contains(QStringLiteral("cannot be reached")));
        EXPECT_FALSE(QFileInfo::exists(localPath)) << "nothing was kept for the file";
        holder.reset();
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(fpp::test::readBytes(path), before);
        }
    }
}

// A lab database that takes the connection but blocks the run (a lock
// another session holds): the statement's time bound passes, the run is
// kept locally for the lab, and goes there once the lock is gone. The store
// runs on a thread of its own so that a store without a bound fails this
// test instead of hanging it: the lock is let go after a minute regardless.
TEST(CatalogueStoreTest, ALabThatBlocksPastTheTimeBoundKeepsTheRunLocally) {
    CatalogueEngine lab(Engine::Postgresql);
    if (!lab.problem().isEmpty())
        GTEST_SKIP() << lab.problem().toStdString();
    fpp::test::TempDir station;
    const QString localUrl = sqliteUrl(station.filePath(QStringLiteral("catalogue.sqlite")));
    ASSERT_EQ(countsIn(lab.url(), {}), (std::map<QString, int>{})); // the tables made
    QSqlDatabase holder = lab.rawConnection(QStringLiteral("lock-holder"));
    ASSERT_TRUE(holder.isOpen());
    ASSERT_TRUE(QSqlQuery(holder).exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(QSqlQuery(holder).exec(QStringLiteral("LOCK TABLE runs IN ACCESS EXCLUSIVE MODE")));

    const RunDocument run = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    auto stored = std::async(std::launch::async,
                             [&] { return CatalogueStore(lab.url(), localUrl, 500).store(run); });
    const bool bounded = stored.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
    ASSERT_TRUE(bounded) << "the store waited on the lock without a bound";
    const StoreOutcome outcome = stored.get();
    EXPECT_EQ(outcome.status, Status::KeptLocally) << outcome.message.toStdString();
    // The server's own word: its statement or lock time-out passed.
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("canceling statement due to")) &&
                outcome.message.contains(QStringLiteral("timeout")))
        << outcome.message.toStdString();

    CatalogueStore after(lab.url(), localUrl);
    EXPECT_EQ(after.flushPending().sent, 1);
    EXPECT_EQ(countsIn(lab.url(), {run}), once({run}));
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lock-holder"));
}
