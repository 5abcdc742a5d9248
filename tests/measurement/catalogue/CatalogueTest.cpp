// SPDX-License-Identifier: MIT
#include "measurement/catalogue/Catalogue.h"

#include "CatalogueEngine.h"
#include "SampleRuns.h"
#include "measurement/catalogue/CatalogueSchema.h"
#include "tests/support/FileBytes.h"

#include <QFile>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using fpp::test::CatalogueEngine;
using fpp::test::completedRun;
using fpp::test::Engine;
using fpp::test::jsonOf;

namespace {

// A raw connection that is closed and removed at the end of its scope.
class RawDatabase {
public:
    // The name is kept because the destructor needs it to unregister the connection. Qt looks
    // connections up by name, so two of these objects alive at the same time need different names.
    RawDatabase(const CatalogueEngine& engine, const QString& name) : name_(name) {
        db_ = engine.rawConnection(name);
    }
    // The order matters: Qt expects no QSqlDatabase handle to refer to a connection when it is
    // removed, so the member is replaced by an empty handle first. Otherwise Qt warns that the
    // connection is still in use.
    ~RawDatabase() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase& db() { return db_; }
    // Gives only success or failure; any rows the statement yields are dropped with the temporary
    // query.
    bool exec(const QString& statement) { return QSqlQuery(db_).exec(statement); }
    // Every row of a query as one text, for comparing before and after.
    QString dump(const QString& statement) {
        // A query that fails gives no rows and so an empty text, the same as an empty table. A
        // NULL field also reads as empty text: a row with n = 3 and no map name becomes "3|".
        QSqlQuery query(db_);
        query.exec(statement);
        QStringList rows;
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i)
                fields << query.value(i).toString();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }

private:
    QString name_;
    QSqlDatabase db_;
};

// Uses EXPECT, not ASSERT, because a fatal GoogleTest assertion can only stand in a function
// returning void. A failed open is recorded here and gives a null pointer, so the caller must
// check the pointer before using it.
std::unique_ptr<Catalogue> openOrFail(const QString& url) {
    auto opened = Catalogue::open(url);
    EXPECT_TRUE(opened.ok()) << opened.error.toStdString();
    return opened.ok() ? std::move(*opened.value) : nullptr;
}

// Keeps the order of the runs, so comparing the result with a list checks the sorting as well as
// the contents.
QStringList samplesOf(const std::vector<StoredRun>& runs) {
    QStringList out;
    for (const StoredRun& run : runs)
        out << run.document.sample;
    return out;
}

} // namespace

// Each test of this fixture runs once per engine named in the instantiation further down, with a
// CatalogueEngine of its own.
class CatalogueOnEngine : public testing::TestWithParam<Engine> {
protected:
    // An engine that reports a problem skips the test instead of failing it. A skip raised in
    // SetUp also keeps the test body from running, so the tests can use engine_ without checking
    // it again.
    void SetUp() override {
        engine_ = std::make_unique<CatalogueEngine>(GetParam());
        if (!engine_->problem().isEmpty())
            GTEST_SKIP() << engine_->problem().toStdString();
    }
    QString url() const { return engine_->url(); }
    // Outlives the local variables of a test body, so catalogues and raw connections opened there
    // are closed before the engine goes away.
    std::unique_ptr<CatalogueEngine> engine_;
};

TEST_P(CatalogueOnEngine, StoresADocumentAndGivesItBackWhole) {
    auto catalogue = openOrFail(url());
    ASSERT_TRUE(catalogue);
    RunDocument doc = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    // A result that is not a number has to survive storage too. The documents are compared as JSON
    // text below, because NaN never equals itself when compared as a number.
    doc.results.deviation = RunDocument::notANumber;
    const auto id = catalogue->add(doc);
    ASSERT_TRUE(id.ok()) << id.error.toStdString();
    const auto back = catalogue->get(*id.value);
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_EQ(jsonOf(back.value->document), jsonOf(doc));
    EXPECT_FALSE(back.value->pending);

    // The same run again (same UUID) is the same stored run.
    const auto again = catalogue->add(doc);
    ASSERT_TRUE(again.ok());
    // The second add must succeed and hand back the first id, and the list must still hold one
    // run, so the repeat is neither an error nor a second row.
    EXPECT_EQ(*again.value, *id.value);
    EXPECT_EQ(catalogue->list().value->size(), 1u);

    // Only one run is stored, so an id 100 above its own belongs to no run. The lookup must report
    // that as an error, not return an empty document.
    const auto missing = catalogue->get(*id.value + 100);
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.contains(QStringLiteral("has no run")))
        << missing.error.toStdString();
}

// A front end that was given no operator or notes hands over null texts; the
// run is stored all the same, and listed with an empty operator.
TEST_P(CatalogueOnEngine, StoresARunWithoutOperatorOrNotes) {
    auto catalogue = openOrFail(url());
    ASSERT_TRUE(catalogue);
    RunDocument doc = completedRun(QStringLiteral("ITO-7"), QString());
    doc.notes = QString();
    // Guards the premise of the test: if completedRun turned the null operator into an empty text,
    // the null case would no longer be tried.
    ASSERT_TRUE(doc.operatorName.isNull());
    const auto id = catalogue->add(doc);
    ASSERT_TRUE(id.ok()) << id.error.toStdString();
    const auto listed = catalogue->list();
    ASSERT_TRUE(listed.ok()) << listed.error.toStdString();
    ASSERT_EQ(listed.value->size(), 1u);
    // QString compares null and empty as equal, so these two checks accept either form coming back
    // from the database.
    EXPECT_EQ(listed.value->front().document.operatorName, QString());
    EXPECT_EQ(listed.value->front().document.notes, QString());
}

TEST_P(CatalogueOnEngine, ListsNewestFirstAndFiltersBySampleOperatorAndDate) {
    auto catalogue = openOrFail(url());
    ASSERT_TRUE(catalogue);
    // Added out of time order. "late-clock" reads 10:00 on its station's
    // clock (UTC-5) and so started at 15:00 UTC, after every other run,
    // although its local time text sorts first.
    RunDocument lateClock = completedRun(QStringLiteral("B"), QStringLiteral("lm"));
    lateClock.start = QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::OffsetFromUTC, -5 * 3600);
    // Replaces the sample "B" given above, so this run can be told from the others in the expected
    // order.
    lateClock.sample = QStringLiteral("late-clock");
    const std::vector<RunDocument> runs = {
        completedRun(QStringLiteral("A20"), QStringLiteral("lm"), 20),
        completedRun(QStringLiteral("A0"), QStringLiteral("kb"), 0),
        lateClock,
        completedRun(QStringLiteral("A30"), QStringLiteral("kb"), 30),
        completedRun(QStringLiteral("B10"), QStringLiteral("kb"), 10),
    };
    // Works on a copy, because the sample is changed: A20, A0 and A30 are all stored as "A", while
    // B10 and late-clock keep their names. The vector stays as it was and its start times serve as
    // expected values below.
    for (RunDocument doc : runs) {
        if (doc.sample.startsWith(QLatin1Char('A')))
            doc.sample = QStringLiteral("A");
        ASSERT_TRUE(catalogue->add(doc).ok());
    }
    const auto all = catalogue->list();
    ASSERT_TRUE(all.ok()) << all.error.toStdString();
    // Newest first by instant: late-clock, +30, +20, +10, 0. Three of the runs share the sample
    // "A", so the operators checked next tell the first two of them apart.
    EXPECT_EQ(samplesOf(*all.value), (QStringList{"late-clock", "A", "A", "B10", "A"}));
    EXPECT_EQ(all.value->at(1).document.operatorName, QStringLiteral("kb")); // +30
    EXPECT_EQ(all.value->at(2).document.operatorName, QStringLiteral("lm")); // +20

    RunFilter bySample;
    bySample.sample = QStringLiteral("A");
    EXPECT_EQ(catalogue->list(bySample).value->size(), 3u);

    // Both conditions must hold together. Of the three "A" runs, +30 and 0 belong to "kb" and +20
    // to "lm", which leaves two, the newer first.
    RunFilter bySampleAndOperator = bySample;
    bySampleAndOperator.operatorName = QStringLiteral("kb");
    const auto kb = catalogue->list(bySampleAndOperator);
    ASSERT_EQ(kb.value->size(), 2u);
    EXPECT_EQ(kb.value->at(0).document.start, runs[3].start);
    EXPECT_EQ(kb.value->at(1).document.start, runs[1].start);

    // Both ends of the range count: +10 and +20 exactly.
    RunFilter byDate;
    // runs[4] is B10 at +10 and runs[0] is A20 at +20. With either end left out of the range, one
    // of the two expected runs would be missing; +30 and 0 lie outside.
    byDate.from = runs[4].start;
    byDate.to = runs[0].start;
    const auto between = catalogue->list(byDate);
    EXPECT_EQ(samplesOf(*between.value), (QStringList{"A", "B10"}));
}

// A page is the same slice of the newest-first list, whatever filter; the
// count and the choices come from the columns and agree with the list.
TEST_P(CatalogueOnEngine, ListsAPageCountsAndNamesTheSamplesAndOperators) {
    auto catalogue = openOrFail(url());
    ASSERT_TRUE(catalogue);
    struct Run {
        const char* sample;
        const char* operatorName;
        int minutes;
    };
    // Minutes 0 to 6, so newest first the samples read A, B, A, C, A, B, A. Two of the runs have
    // an empty operator, which matters for the list of operators at the end.
    const Run runs[] = {{"A", "kb", 0}, {"B", "", 1},   {"A", "lm", 2}, {"C", "kb", 3},
                        {"A", "kb", 4}, {"B", "lm", 5}, {"A", "", 6}};
    for (const Run& r : runs)
        ASSERT_TRUE(catalogue
                        ->add(completedRun(QString::fromUtf8(r.sample),
                                           QString::fromUtf8(r.operatorName), r.minutes))
                        .ok());
    RunFilter onlyA;
    onlyA.sample = QStringLiteral("A");
    struct Case {
        RunFilter filter;
        int offset, limit;
        QStringList expected; // samples, newest first
        qint64 count;
    };
    // Pages of three over seven runs: the third page holds the one run left, and offset 7, just
    // past the end, gives an empty page and no error. For sample "A" the runs are at 6, 4, 2 and 0
    // minutes, so offset 1 with limit 2 gives those at 4 and 2.
    const Case cases[] = {
        {{}, 0, 3, {"A", "B", "A"}, 7}, {{}, 3, 3, {"C", "A", "B"}, 7},
        {{}, 6, 3, {"A"}, 7},           {{}, 7, 3, {}, 7},
        {onlyA, 1, 2, {"A", "A"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const auto page = catalogue->listPage(c.filter, c.offset, c.limit);
        ASSERT_TRUE(page.ok()) << page.error.toStdString();
        EXPECT_EQ(samplesOf(*page.value), c.expected);
        const auto all = catalogue->list(c.filter);
        // Sample names repeat, so a wrong slice could still show the right names. Comparing ids
        // shows that entry i of the page is entry offset + i of the full list.
        for (std::size_t i = 0; i < page.value->size(); ++i)
            EXPECT_EQ(page.value->at(i).id, all.value->at(std::size_t(c.offset) + i).id);
        // The count depends on the filter alone and not on the page: it stays 7 for the empty page
        // at offset 7.
        const auto counted = catalogue->count(c.filter);
        ASSERT_TRUE(counted.ok()) << counted.error.toStdString();
        EXPECT_EQ(*counted.value, c.count);
    }
    auto samples = catalogue->samples();
    auto operators = catalogue->operators();
    ASSERT_TRUE(samples.ok() && operators.ok());
    // Sorted here so that the test does not depend on the order in which the catalogue returns the
    // choices.
    samples.value->sort();
    operators.value->sort();
    EXPECT_EQ(*samples.value, (QStringList{"A", "B", "C"}));
    // The two runs with an empty operator add no empty entry to the choices.
    EXPECT_EQ(*operators.value, (QStringList{"kb", "lm"}));
}

// Two writers, each with its own connection on its own thread, start on a
// fresh database at once (both create the tables) and write interleaved.
// Every run arrives once and whole, none carries another's readings.
TEST_P(CatalogueOnEngine, TwoWritersAtOnceLoseAndMixNothing) {
    constexpr int perWriter = 40;
    std::map<QString, QByteArray> written; // uuid -> document
    std::vector<std::vector<RunDocument>> batches(2);
    for (int writer = 0; writer < 2; ++writer) {
        for (int k = 0; k < perWriter; ++k) {
            RunDocument doc = completedRun(QStringLiteral("W%1-%2").arg(writer).arg(k),
                                           QStringLiteral("op%1").arg(writer), k);
            // Gives the readings a value that shows their writer and run. A reading of 950.875
            // becomes 2000 + 5 + 0.0950875 = 2005.0950875 for writer 1 and k = 5, so a reading
            // that ended up in another run would show in the comparison.
            for (auto& r : doc.repeats)
                r.sheetResistance = 1000.0 * (writer + 1) + k + r.sheetResistance / 1e4;
            // The results must be worked out again, as they were made from the readings before the
            // change.
            doc.results = RunDocument::Results::of(doc.repeats);
            // Filled completely before the threads start and read only after they have ended, so
            // the map needs no lock.
            written[doc.uuid.toString()] = jsonOf(doc);
            batches[static_cast<std::size_t>(writer)].push_back(doc);
        }
    }
    // One slot per writer: each thread touches only its own text, and the main thread checks both
    // after the joins.
    std::vector<QString> failures(2);
    auto write = [&](int writer) {
        // Opened inside the thread because a Qt database connection may be used only in the thread
        // that created it. It also makes the two first opens compete over creating the tables.
        auto opened = Catalogue::open(url());
        if (!opened.ok()) {
            failures[static_cast<std::size_t>(writer)] = opened.error;
            return;
        }
        for (const RunDocument& doc : batches[static_cast<std::size_t>(writer)]) {
            const auto added = (*opened.value)->add(doc);
            if (!added.ok()) {
                failures[static_cast<std::size_t>(writer)] = added.error;
                return;
            }
        }
    };
    std::thread first(write, 0);
    std::thread second(write, 1);
    // Both threads must have ended before the failures are read and before the local variables
    // they use by reference go out of scope.
    first.join();
    second.join();
    EXPECT_EQ(failures[0], QString()) << failures[0].toStdString();
    EXPECT_EQ(failures[1], QString()) << failures[1].toStdString();

    auto catalogue = openOrFail(url());
    ASSERT_TRUE(catalogue);
    const auto all = catalogue->list();
    ASSERT_TRUE(all.ok()) << all.error.toStdString();
    // Two writers with 40 runs each make 80. A lost run makes the list shorter, and one stored
    // twice makes it longer.
    EXPECT_EQ(all.value->size(), written.size());
    // A set keeps equal ids once, so two runs sharing an id would leave it smaller than the number
    // of runs written.
    QSet<qint64> ids;
    for (const StoredRun& run : *all.value) {
        ids.insert(run.id);
        const auto original = written.find(run.document.uuid.toString());
        ASSERT_NE(original, written.end());
        EXPECT_EQ(jsonOf(run.document), original->second);
    }
    EXPECT_EQ(static_cast<std::size_t>(ids.size()), written.size());
}

TEST_P(CatalogueOnEngine, MigratesARunStoredInTheFirstVersion) {
    const CatalogueUrl where = *CatalogueUrl::parse(url(), nullptr);
    const RunDocument old = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    {
        RawDatabase raw(*engine_, QStringLiteral("v1"));
        // The last argument stops the migration at version 1, and an empty text means success. The
        // block closes this connection before the catalogue opens the same database.
        ASSERT_EQ(CatalogueSchema::migrate(raw.db(), where.engine, where.display(), 1), QString());
        QSqlQuery insert(raw.db());
        insert.prepare(
            QStringLiteral("INSERT INTO runs (uuid, start_time, start_ms, sample, operator, "
                           "outcome, document) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // Values are bound by position, so their order must match the column list of the INSERT.
        // The start_time is only a filler text; no check below reads that column.
        for (const QVariant& v :
             QVariantList{old.uuid.toString(QUuid::WithoutBraces), QStringLiteral("t"),
                          old.start.toMSecsSinceEpoch(), old.sample, old.operatorName,
                          QStringLiteral("completed"), QString::fromUtf8(old.toJsonText())})
            insert.addBindValue(v);
        ASSERT_TRUE(insert.exec());
        // Makes sure the database really is at version 1 before the catalogue opens it; otherwise
        // the test would pass without migrating anything.
        EXPECT_EQ(raw.dump(QStringLiteral("SELECT MAX(version) FROM schema_version")),
                  QStringLiteral("1"));
    }
    // Opening is what migrates: nothing else between the insert above and the checks below brings
    // the schema up to date.
    auto catalogue = openOrFail(url());
    ASSERT_TRUE(catalogue);
    RunFilter byOperator;
    byOperator.operatorName = QStringLiteral("kb");
    const auto runs = catalogue->list(byOperator);
    ASSERT_TRUE(runs.ok()) << runs.error.toStdString();
    ASSERT_EQ(runs.value->size(), 1u);
    EXPECT_EQ(jsonOf(runs.value->front().document), jsonOf(old));
    // The old run's results from the columns filled at the migration: the
    // mean of 950.875, 962.0625 and 939.1 is 2852.0375 / 3.
    const auto summaries = catalogue->summaries(byOperator);
    ASSERT_TRUE(summaries.ok()) << summaries.error.toStdString();
    ASSERT_EQ(summaries.value->size(), 1u);
    EXPECT_NEAR(summaries.value->front().results.mean, 2852.0375 / 3, 1e-9);
    EXPECT_EQ(summaries.value->front().results.n, 3);
    // A migrated catalogue must also take new runs. This second row is the one the raw queries
    // below expect after the old one.
    EXPECT_TRUE(catalogue->add(completedRun(QStringLiteral("new"), QStringLiteral("kb"))).ok());
    // Closes the catalogue before the raw connection looks at the tables.
    catalogue.reset();

    RawDatabase raw(*engine_, QStringLiteral("v2"));
    // Each version leaves its own row, so going from 1 to 4 must show all four numbers and not
    // just the last.
    EXPECT_EQ(raw.dump(QStringLiteral("SELECT version FROM schema_version ORDER BY version")),
              QStringLiteral("1\n2\n3\n4"));
    // Both runs come from completedRun and carry the same notes, so the old run's notes serve for
    // the two rows. A pending value of 0 marks neither as pending.
    EXPECT_EQ(raw.dump(QStringLiteral("SELECT notes, pending FROM runs ORDER BY id")),
              old.notes + QStringLiteral("|0\n") + old.notes + QStringLiteral("|0"));
    // The listing's columns are filled for the run stored before them, and
    // its document is kept compact with the same content.
    EXPECT_EQ(raw.dump(QStringLiteral("SELECT n, map_name FROM runs ORDER BY id")),
              QStringLiteral("3|\n3|"));
    // The dump puts one newline between two rows. Exactly one newline in all therefore means that
    // neither document contains one.
    const QString stored = raw.dump(QStringLiteral("SELECT document FROM runs ORDER BY id"));
    EXPECT_EQ(stored.count(QLatin1Char('\n')), 1) << "two rows, each one line";
    // The first row is the migrated run, as the rows are ordered by id. It was inserted as
    // toJsonText wrote it and must now equal the form jsonOf gives.
    EXPECT_EQ(stored.section(QLatin1Char('\n'), 0, 0).toUtf8(), jsonOf(old));
}

// A run is stored compact, its listing's columns beside it, and the newest
// runs come from an index in their order, without sorting the table.
TEST_P(CatalogueOnEngine, StoresDocumentsCompactAndListsTheNewestFromAnIndex) {
    auto catalogue = openOrFail(url());
    ASSERT_TRUE(catalogue);
    RunDocument site = completedRun(QStringLiteral("Wafer 3 site r1:c1"), QStringLiteral("kb"));
    site.map = QJsonObject{{QStringLiteral("site"), QStringLiteral("r1:c1")}};
    ASSERT_TRUE(catalogue->add(site).ok());
    catalogue.reset();
    RawDatabase raw(*engine_, QStringLiteral("compact"));
    // One row with one column, so the dump is the stored document itself and can be compared byte
    // for byte.
    EXPECT_EQ(raw.dump(QStringLiteral("SELECT document FROM runs")).toUtf8(), jsonOf(site));
    // The map name is the sample without its site part: "Wafer 3 site r1:c1" on the site "r1:c1"
    // gives "Wafer 3". The 3 after the bar is the number of readings.
    EXPECT_EQ(raw.dump(QStringLiteral("SELECT map_name, n FROM runs")),
              QStringLiteral("Wafer 3|3"));
    if (GetParam() == Engine::Sqlite) {
        // Both columns are sorted downwards, so an index on them can simply be read backwards.
        // SQLite writes "TEMP B-TREE" into the plan when it has to sort rows itself, so that text
        // must be absent.
        const QString plan = raw.dump(QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT id FROM runs ORDER BY start_ms DESC, id DESC LIMIT 50"));
        EXPECT_TRUE(plan.contains(QStringLiteral("runs_start"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
    } else {
        // Checks the definition of the index rather than a plan: on a table this small PostgreSQL
        // may well prefer to read the whole table, whatever indexes there are.
        EXPECT_TRUE(raw.dump(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = "
                                            "'runs_start_id'"))
                        .endsWith(QStringLiteral("(start_ms, id)")));
    }
}

// Many runs in one transaction: every one stored with its id in order, or,
// when one cannot be (PostgreSQL refuses a NUL in a text), none.
TEST_P(CatalogueOnEngine, StoresManyRunsTogetherOrNone) {
    auto catalogue = openOrFail(url());
    ASSERT_TRUE(catalogue);
    const std::vector<RunDocument> runs{completedRun(QStringLiteral("A"), QStringLiteral("kb"), 0),
                                        completedRun(QStringLiteral("B"), QStringLiteral("kb"), 1)};
    const auto added = catalogue->add(runs);
    ASSERT_TRUE(added.ok()) << added.error.toStdString();
    ASSERT_EQ(added.value->size(), 2u);
    // The second id must lead to the second run, which shows that the ids come back in the order
    // of the input.
    EXPECT_EQ(catalogue->get(added.value->at(1)).value->document.sample, QStringLiteral("B"));
    if (GetParam() == Engine::Postgresql) {
        // The good run "C" comes before the one with the NUL, so it would remain in the list if
        // the batch were not undone as a whole.
        const std::vector<RunDocument> spoilt{
            completedRun(QStringLiteral("C"), QStringLiteral("kb"), 2),
            completedRun(QStringLiteral("D") + QChar(0) + QStringLiteral("x"), QStringLiteral("kb"),
                         3)};
        EXPECT_FALSE(catalogue->add(spoilt).ok());
    }
    const auto listed = catalogue->list();
    ASSERT_TRUE(listed.ok()) << listed.error.toStdString();
    // Newest first: B at +1, then A at 0. "C" must not appear on PostgreSQL; on SQLite the spoilt
    // batch is not tried.
    EXPECT_EQ(samplesOf(*listed.value), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
}

TEST_P(CatalogueOnEngine, RefusesANewerSchemaAndLeavesItUntouched) {
    {
        auto catalogue = openOrFail(url());
        ASSERT_TRUE(catalogue);
        ASSERT_TRUE(catalogue->add(completedRun(QStringLiteral("S"), QStringLiteral("op"))).ok());
    }
    const QString state =
        QStringLiteral("SELECT version FROM schema_version UNION ALL SELECT document FROM runs");
    QString before;
    {
        RawDatabase raw(*engine_, QStringLiteral("newer"));
        // One above the version this program knows is the smallest number that must be refused.
        ASSERT_TRUE(raw.exec(
            QStringLiteral("INSERT INTO schema_version (version, applied_at) VALUES (%1, 'later')")
                .arg(CatalogueSchema::currentVersion + 1)));
        before = raw.dump(state);
    }
    const CatalogueUrl where = *CatalogueUrl::parse(url(), nullptr);
    const QString path = where.path;
    // Read after the raw connection has closed and before the open under test. Only SQLite keeps
    // the catalogue in a file the test can read, so the other engine gets an empty value that is
    // not used.
    const QByteArray bytes =
        GetParam() == Engine::Sqlite ? fpp::test::readBytes(path) : QByteArray();

    const auto opened = Catalogue::open(url());
    EXPECT_FALSE(opened.ok());
    EXPECT_EQ(
        opened.error,
        QStringLiteral("The catalogue %1 has schema version %2, newer than this program knows "
                       "(%3). Use a newer version of the program; the catalogue was not changed.")
            .arg(where.display())
            .arg(CatalogueSchema::currentVersion + 1)
            .arg(CatalogueSchema::currentVersion));
    RawDatabase raw(*engine_, QStringLiteral("after"));
    EXPECT_EQ(raw.dump(state), before);
    if (GetParam() == Engine::Sqlite) {
        // Equal bytes show that the refused open wrote nothing at all to the file, not even to
        // parts that a query would not show.
        EXPECT_EQ(fpp::test::readBytes(path), bytes);
    }
}

TEST_P(CatalogueOnEngine, RefusesADatabaseThatHoldsSomethingElse) {
    {
        RawDatabase raw(*engine_, QStringLiteral("foreign"));
        // A table named "samples" but no schema_version: the database is neither empty nor a
        // catalogue, so creating the tables in it would mix two programs' data.
        ASSERT_TRUE(raw.exec(QStringLiteral("CREATE TABLE samples (name TEXT)")));
    }
    const auto opened = Catalogue::open(url());
    EXPECT_FALSE(opened.ok());
    // Only the end of the message is compared, since it is the part that gives the reason.
    EXPECT_TRUE(opened.error.endsWith(
        QStringLiteral("holds tables but no catalogue (no schema_version table).")))
        << opened.error.toStdString();
    RawDatabase raw(*engine_, QStringLiteral("foreign-after"));
    // The refusal must come before any table is created.
    EXPECT_FALSE(raw.db().tables().contains(QStringLiteral("runs")));
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueOnEngine,
                         testing::Values(Engine::Sqlite, Engine::Postgresql),
                         [](const testing::TestParamInfo<Engine>& param) {
                             // Names the tests after their engine instead of by index. GoogleTest
                             // accepts only letters, digits and underscores here, and each name
                             // must be unique.
                             return fpp::test::engineName(param.param);
                         });

// An address that must be refused, with the complete message expected for it.
struct BadAddress {
    const char* url;
    const char* message;
};

TEST(CatalogueTest, RefusesBadAddressesClearly) {
    // Some cases differ only slightly from valid addresses: "u:@h" counts as holding a password
    // although it is empty, a port must be a number, and "%3B" in the options value is found as
    // ";" only after decoding, while the message shows the address as it was written.
    const BadAddress cases[] = {
        {"", "Catalogue \"\": expected \"sqlite:PATH\" or \"postgresql://USER@HOST:PORT/DB\""},
        {"mysql://u@h/db", "Catalogue \"mysql://u@h/db\": expected \"sqlite:PATH\" or "
                           "\"postgresql://USER@HOST:PORT/DB\""},
        {"sqlite:", "Catalogue \"sqlite:\": no database file after \"sqlite:\""},
        {"postgresql://u@h:5432/",
         "Catalogue \"postgresql://u@h:5432/\": expected \"sqlite:PATH\" or "
         "\"postgresql://USER@HOST:PORT/DB\""},
        {"postgresql://u@h:port/db",
         "Catalogue \"postgresql://u@h:port/db\": expected \"sqlite:PATH\" or "
         "\"postgresql://USER@HOST:PORT/DB\""},
        {"postgresql://u:secret@h:5432/db",
         "The catalogue address must not contain a password: give it in PGPASSWORD or in "
         "~/.pgpass, and write the address as postgresql://USER@HOST:PORT/DB"},
        {"postgresql://u:@h/db",
         "The catalogue address must not contain a password: give it in PGPASSWORD or in "
         "~/.pgpass, and write the address as postgresql://USER@HOST:PORT/DB"},
        // Refused for another reason, still shown without the password.
        {"postgresql://u:secret@h:port/db",
         "Catalogue \"postgresql://u@h:port/db\": expected \"sqlite:PATH\" or "
         "\"postgresql://USER@HOST:PORT/DB\""},
        {"mysql://u:secret@h/db", "Catalogue \"mysql://u@h/db\": expected \"sqlite:PATH\" or "
                                  "\"postgresql://USER@HOST:PORT/DB\""},

        {"postgres://u@h/db?password=secret",
         "The catalogue address must not contain a password: give it in PGPASSWORD or in "
         "~/.pgpass, and write the address as postgresql://USER@HOST:PORT/DB"},
        {"postgresql://u@h/db?host=other",
         "Catalogue \"postgresql://u@h/db?host=other\": give host in the address itself, not as "
         "?host="},
        {"postgresql://u@h/db?SSLMode=require",
         "Catalogue \"postgresql://u@h/db?SSLMode=require\": \"SSLMode\" is not a connection "
         "parameter (lower-case letters and \"_\")"},
        {"postgresql://u@h/db?options=-c%20a%3D1%3B-c%20b%3D2",
         "Catalogue \"postgresql://u@h/db?options=-c%20a%3D1%3B-c%20b%3D2\": the value of options "
         "must not contain \";\""},
    };
    for (const BadAddress& bad : cases) {
        const auto opened = Catalogue::open(QString::fromUtf8(bad.url));
        EXPECT_FALSE(opened.ok()) << bad.url;
        EXPECT_EQ(opened.error.toStdString(), bad.message) << bad.url;
        // "secret" is the password in each case that has a non-empty one, so this single check
        // covers them all, whatever the reason for the refusal.
        EXPECT_FALSE(opened.error.contains(QStringLiteral("secret")));
    }
    const auto good =
        CatalogueUrl::parse(QStringLiteral("postgresql://lab@db.example:6543/records"), nullptr);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->user, QStringLiteral("lab"));
    EXPECT_EQ(good->host, QStringLiteral("db.example"));
    EXPECT_EQ(good->port, 6543);
    EXPECT_EQ(good->database, QStringLiteral("records"));

    // postgres:// is the same address; the query's libpq parameters are
    // kept in order, decoded.
    const auto synonym =
        CatalogueUrl::parse(QStringLiteral("postgres://lab@db.example/records?sslmode=verify-full&"
                                           "sslrootcert=/etc/lab%20ca.pem&application_name=fpp"),
                            nullptr);
    ASSERT_TRUE(synonym);
    EXPECT_EQ(synonym->engine, CatalogueUrl::Engine::Postgresql);
    // The address names no port, so PostgreSQL's usual one is filled in.
    EXPECT_EQ(synonym->port, 5432);
    EXPECT_EQ(synonym->database, QStringLiteral("records"));
    using Parameter = std::pair<QString, QString>;
    // The value "/etc/lab%20ca.pem" is held with a real space. Comparing a vector of pairs checks
    // the order as well.
    EXPECT_EQ(
        synonym->parameters,
        (std::vector<Parameter>{{QStringLiteral("sslmode"), QStringLiteral("verify-full")},
                                {QStringLiteral("sslrootcert"), QStringLiteral("/etc/lab ca.pem")},
                                {QStringLiteral("application_name"), QStringLiteral("fpp")}}));
    EXPECT_EQ(synonym->display(),
              QStringLiteral("postgresql://lab@db.example:5432/records?sslmode=verify-full&"
                             "sslrootcert=/etc/lab ca.pem&application_name=fpp"));
}

// The query's parameters reach the server's client library: an application
// name the server sees, an SSL mode it cannot meet, a keyword it does not know.
TEST(CatalogueTest, PostgresqlParametersArePassedToTheClientLibrary) {
    // Stands outside the fixture because it applies to one engine only, so it builds the engine
    // and skips by itself.
    CatalogueEngine engine(Engine::Postgresql);
    if (!engine.problem().isEmpty())
        GTEST_SKIP() << engine.problem().toStdString();
    const QString url = engine.url();
    ASSERT_TRUE(url.startsWith(QStringLiteral("postgresql://")));
    const QString synonym = QStringLiteral("postgres://") + url.mid(13);
    {
        auto first = openOrFail(url);
        ASSERT_TRUE(first);
        ASSERT_TRUE(first->add(completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"))).ok());
    }
    // The name decodes to "fpp lab's". Its space and quote would break a connection string put
    // together without quoting, so it also tests how the value is passed on.
    auto named =
        openOrFail(synonym + QStringLiteral("?sslmode=disable&application_name=fpp%20lab%27s"));
    ASSERT_TRUE(named);
    const auto runs = named->list();
    ASSERT_TRUE(runs.ok()) << runs.error.toStdString();
    // Finds the run stored through the first address, so both schemes lead to the same database.
    EXPECT_EQ(samplesOf(*runs.value), QStringList{QStringLiteral("ITO-7")});
    {
        RawDatabase raw(engine, QStringLiteral("activity"));
        // pg_stat_activity lists the server's current sessions, so the named catalogue must still
        // be open here. The doubled quote is SQL's way of writing one quote inside a text.
        EXPECT_EQ(raw.dump(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                          "application_name = 'fpp lab''s'")),
                  QStringLiteral("1"));
    }
    const auto ssl = Catalogue::open(url + QStringLiteral("?sslmode=require"));
    EXPECT_FALSE(ssl.ok());
    EXPECT_TRUE(ssl.error.contains(QStringLiteral("SSL"))) << ssl.error.toStdString();
    // The keyword has the form of a valid parameter, lower-case letters only, so it passes the
    // check that refuses "SSLMode" above and is refused at connecting, with its name in the
    // message.
    const auto unknown = Catalogue::open(url + QStringLiteral("?colour=blue"));
    EXPECT_FALSE(unknown.ok());
    EXPECT_TRUE(unknown.error.contains(QStringLiteral("colour"))) << unknown.error.toStdString();
}

// What a user wrote, as every message shows it: the user part's password and
// the password parameters gone, the rest as written.
TEST(CatalogueTest, AnAddressIsShownWithoutItsPassword) {
    // The harder cases: a password that itself contains "@" and "/" is removed up to the last "@"
    // before the host, "PassWord" and "ssl%70assword" (%70 is "p") count as password parameters,
    // and "#top" stays. An "@" or ":" in a query value or in an SQLite path is no password and
    // stays as written.
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://kb:s3cret@db:5432/fpp", "postgresql://kb@db:5432/fpp"},
        {"postgres://kb:s3c@r/t@db/fpp", "postgres://kb@db/fpp"},
        {"postgresql://kb@db/fpp?sslmode=require&password=s3cret&connect_timeout=3",
         "postgresql://kb@db/fpp?sslmode=require&connect_timeout=3"},
        {"postgresql://kb@db/fpp?PassWord=s3cret", "postgresql://kb@db/fpp"},
        {"postgresql://db/fpp?ssl%70assword=s3cret#top", "postgresql://db/fpp#top"},
        {"mysql://u:s3cret@h/db", "mysql://u@h/db"},
        {"postgresql://kb@db/fpp?application_name=kb@lab:2",
         "postgresql://kb@db/fpp?application_name=kb@lab:2"},
        {"postgresql://kb@db:5432/fpp", "postgresql://kb@db:5432/fpp"},
        {"sqlite:/data/kb:s3cret@lab.sqlite", "sqlite:/data/kb:s3cret@lab.sqlite"},
    };
    for (const auto& [written, shown] : cases)
        EXPECT_EQ(CatalogueUrl::redacted(QString::fromUtf8(written)).toStdString(), shown)
            << written;
}

TEST(CatalogueTest, RefusesAFileThatIsNotADatabaseAndKeepsIt) {
    fpp::test::TempDir dir;
    const QByteArray text = "time,sample\r\n1,ITO\r\n";
    const QString path = dir.writeFile(QStringLiteral("runs.csv"), text);
    const auto opened = Catalogue::open(QStringLiteral("sqlite:") + path);
    EXPECT_FALSE(opened.ok());
    // Only the start of the message is fixed; what follows the path is left open.
    EXPECT_TRUE(
        opened.error.startsWith(QStringLiteral("Could not open the catalogue sqlite:") + path))
        << opened.error.toStdString();
    // The user may have picked the wrong file by mistake, so its bytes must be the same after the
    // failed open.
    EXPECT_EQ(fpp::test::readBytes(path), text);
}

TEST(CatalogueTest, DefaultIsTheSqliteFileInTheProfileFolder) {
    // The folder is put into the address as it is: its spaces are not percent-encoded.
    EXPECT_EQ(CatalogueUrl::defaultUrl(
                  QStringLiteral("/home/kb/.local/share/Teskor/Teskor Roror Uzezazezud")),
              QStringLiteral(
                  "sqlite:/home/kb/.local/share/Teskor/Teskor Roror Uzezazezud/catalogue.sqlite"));
    // Created with its folder on first use.
    fpp::test::TempDir dir;
    // Two levels below the temporary folder, so that opening has to create more than the last one.
    const QString folder = dir.filePath(QStringLiteral("profile/sub"));
    // Declared after the temporary folder and so destroyed before it, which closes the database
    // file before its folder goes.
    auto catalogue = openOrFail(CatalogueUrl::defaultUrl(folder));
    ASSERT_TRUE(catalogue);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/catalogue.sqlite")));
}
