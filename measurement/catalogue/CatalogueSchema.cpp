// SPDX-License-Identifier: MIT
#include "measurement/catalogue/CatalogueSchema.h"

#include "measurement/catalogue/RunDocument.h"
#include "measurement/catalogue/RunDocumentParse.h"
#include "measurement/catalogue/SqlExec.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QStringList>
#include <functional>
#include <vector>

namespace CatalogueSchema {
namespace {

using Engine = CatalogueUrl::Engine;

// Any number the catalogue's openers agree on: PostgreSQL serialises them
// on this advisory lock while one creates or migrates the tables.
constexpr long long migrationLock = 0x46505043; // "FPPC"

// Stops at the first statement that fails and leaves the earlier ones applied, so it is only fit
// to run inside the transaction that migrate() opens, whose ROLLBACK undoes them.
bool runAll(QSqlDatabase& db, const QStringList& statements, QString* error) {
    for (const QString& statement : statements)
        if (!SqlExec::run(db, statement, error))
            return false;
    return true;
}

// Creates the tables but writes no version row: migrate() calls recordVersion() after each step,
// which needs schema_version to exist by then.
bool createVersion1(QSqlDatabase& db, Engine engine, QString* error) {
    const QString id = engine == Engine::Sqlite
                           ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                           : QStringLiteral("BIGSERIAL PRIMARY KEY");
    // PostgreSQL's INTEGER has 32 bits and ends at 2,147,483,647, which as milliseconds is about
    // 24.8 days; SQLite's INTEGER holds 64 bits as it is.
    const QString big =
        engine == Engine::Sqlite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    return runAll(db,
                  {QStringLiteral("CREATE TABLE schema_version (version INTEGER PRIMARY KEY, "
                                  "applied_at TEXT NOT NULL)"),
                   QStringLiteral("CREATE TABLE runs (id %1, uuid TEXT NOT NULL UNIQUE, "
                                  "start_time TEXT NOT NULL, start_ms %2 NOT NULL, "
                                  "sample TEXT NOT NULL, operator TEXT NOT NULL, "
                                  "outcome TEXT NOT NULL, document TEXT NOT NULL)")
                       .arg(id, big)},
                  error);
}

// Version 1 kept the notes only inside the document; copy them out.
bool fillNotes(QSqlDatabase& db, QString* error) {
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT id, document FROM runs"))) {
        *error = QStringLiteral("reading the runs to migrate failed");
        return false;
    }
    // Gathered before the first UPDATE, so that no row of runs changes while the cursor is still
    // walking the table.
    std::vector<std::pair<qint64, QString>> notes;
    while (rows.next()) {
        // Text that is not a JSON object gives an empty object here, so such a run is passed over
        // and does not stop the migration.
        const QJsonObject doc = QJsonDocument::fromJson(rows.value(1).toString().toUtf8()).object();
        const QString text = doc.value(QStringLiteral("notes")).toString();
        // A run without notes needs no UPDATE: the new column's default is already the empty
        // string.
        if (!text.isEmpty())
            notes.emplace_back(rows.value(0).toLongLong(), text);
    }
    for (const auto& [id, text] : notes) {
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE runs SET notes = ? WHERE id = ?"));
        update.addBindValue(text);
        update.addBindValue(id);
        if (!SqlExec::run(update, error))
            return false;
    }
    return true;
}

bool toVersion2(QSqlDatabase& db, Engine, QString* error) {
    // The columns must exist before fillNotes() writes to them, hence the && after the statements.
    // Rows already stored take the defaults, without which a NOT NULL column could not be added to
    // a filled table.
    return runAll(db,
                  {QStringLiteral("ALTER TABLE runs ADD COLUMN notes TEXT NOT NULL DEFAULT ''"),
                   QStringLiteral("ALTER TABLE runs ADD COLUMN pending INTEGER NOT NULL DEFAULT 0"),
                   QStringLiteral("CREATE INDEX runs_start ON runs (start_ms)"),
                   QStringLiteral("CREATE INDEX runs_sample ON runs (sample, start_ms)"),
                   QStringLiteral("CREATE INDEX runs_operator ON runs (operator, start_ms)"),
                   QStringLiteral("CREATE INDEX runs_pending ON runs (pending)")},
                  error) &&
           fillNotes(db, error);
}

// The listing's columns of one stored document, and the document compact
// with its content unchanged. A document that does not read keeps its text
// and empty columns; a listing shows "-" for it.
bool fillSummary(QSqlDatabase& db, qint64 id, const QByteArray& text, QString* error) {
    // Read twice for two purposes: the listing's columns come from the parsed RunDocument, the
    // stored text from the plain JSON, so members that RunDocument does not know are kept. The two
    // can disagree: a JSON object that is no valid run document is still compacted, but gets the
    // empty columns.
    const QJsonDocument json = QJsonDocument::fromJson(text);
    const RunDocumentParse parsed = RunDocument::fromJsonText(text);
    RunDocument doc;
    if (parsed.ok())
        doc = *parsed.document;
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE runs SET map_name = ?, mean_ohm_sq = ?, "
                                  "deviation_ohm_sq = ?, n = ?, document = ? WHERE id = ?"));
    // Qt binds a null QString as SQL NULL, which the NOT NULL column map_name would refuse; the
    // literal is empty but not null.
    update.addBindValue(doc.mapName().isNull() ? QStringLiteral("") : doc.mapName());
    // Not a number rather than 0, which would pass for a measured mean. Unlike n, the mean and
    // deviation columns are declared without NOT NULL.
    update.addBindValue(SqlExec::real(parsed.ok() ? doc.results.mean : RunDocument::notANumber));
    update.addBindValue(
        SqlExec::real(parsed.ok() ? doc.results.deviation : RunDocument::notANumber));
    update.addBindValue(parsed.ok() ? doc.results.n : 0);
    update.addBindValue(json.isObject() ? QString::fromUtf8(json.toJson(QJsonDocument::Compact))
                                        : QString::fromUtf8(text));
    update.addBindValue(id);
    return SqlExec::run(update, error);
}

// A batch of rows at a time: a lab catalogue may hold many runs, and
// PostgreSQL's client would read one whole result into memory.
bool fillSummaries(QSqlDatabase& db, QString* error) {
    constexpr int batch = 500;
    qint64 after = 0; // ids start at 1
    // Pages by the last id seen, not by an offset, so gaps in the ids do no harm. With ids 1 to
    // 1200 the batches are 1-500, 501-1000 and 1001-1200; the fourth SELECT, after 1200, finds
    // nothing and ends the loop.
    for (;;) {
        std::vector<std::pair<qint64, QByteArray>> rows;
        {
            // The inner block destroys the query before the updates start, so no read of runs is
            // open while its rows are rewritten.
            QSqlQuery select(db);
            select.setForwardOnly(true);
            select.prepare(
                QStringLiteral("SELECT id, document FROM runs WHERE id > ? ORDER BY id LIMIT %1")
                    .arg(batch));
            select.addBindValue(after);
            if (!SqlExec::run(select, error))
                return false;
            while (select.next())
                rows.emplace_back(select.value(0).toLongLong(),
                                  select.value(1).toString().toUtf8());
        }
        if (rows.empty())
            return true;
        for (const auto& [id, text] : rows)
            if (!fillSummary(db, id, text, error))
                return false;
        // The greatest id of the batch only because the SELECT orders by id; without that order
        // runs could be skipped or read again.
        after = rows.back().first;
    }
}

bool toVersion3(QSqlDatabase& db, Engine engine, QString* error) {
    // REAL is an 8-byte float in SQLite but a 4-byte one in PostgreSQL, which would cut a double
    // to about 6 digits.
    const QString real =
        engine == Engine::Sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    QStringList statements{
        QStringLiteral("ALTER TABLE runs ADD COLUMN map_name TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE runs ADD COLUMN mean_ohm_sq %1").arg(real),
        QStringLiteral("ALTER TABLE runs ADD COLUMN deviation_ohm_sq %1").arg(real),
        QStringLiteral("ALTER TABLE runs ADD COLUMN n INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("CREATE INDEX runs_map ON runs (map_name, start_ms)")};
    // SQLite's index on start_ms already ends in the row id; PostgreSQL's
    // needs the id to hand out the newest runs in order without a sort.
    if (engine == Engine::Postgresql)
        statements << QStringLiteral("DROP INDEX runs_start")
                   << QStringLiteral("CREATE INDEX runs_start_id ON runs (start_ms, id)");
    return runAll(db, statements, error) && fillSummaries(db, error);
}

// Runs marked pending before this step keep their mark and get an empty destination.
bool toVersion4(QSqlDatabase& db, Engine, QString* error) {
    return SqlExec::run(
        db, QStringLiteral("ALTER TABLE runs ADD COLUMN pending_for TEXT NOT NULL DEFAULT ''"),
        error);
}

using Step = std::function<bool(QSqlDatabase&, Engine, QString*)>;

// steps[k] brings version k to version k + 1.
const std::vector<Step>& steps() {
    // A step's place in the list is the version it starts from, so a new step goes at the end.
    // Catalogues that have passed a step never run it again, so a later change to it would not
    // reach them.
    static const std::vector<Step> all{createVersion1, toVersion2, toVersion3, toVersion4};
    return all;
}

// Adds a row per step and replaces none: a new catalogue brought to version 4 holds the rows 1, 2,
// 3 and 4, and versionOf() takes the greatest.
bool recordVersion(QSqlDatabase& db, int version, QString* error) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO schema_version (version, applied_at) VALUES (?, ?)"));
    query.addBindValue(version);
    query.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return SqlExec::run(query, error);
}

bool begin(QSqlDatabase& db, Engine engine, QString* error) {
    // IMMEDIATE takes SQLite's write lock at once. A plain BEGIN waits until the first write, so
    // two openers could both read the old version and both set out to migrate.
    if (engine == Engine::Sqlite)
        return SqlExec::run(db, QStringLiteral("BEGIN IMMEDIATE"), error);
    // The advisory lock belongs to the transaction: COMMIT or ROLLBACK releases it, so there is no
    // unlock call.
    return SqlExec::run(db, QStringLiteral("BEGIN"), error) &&
           SqlExec::run(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(migrationLock),
                        error);
}

} // namespace

QString tooNew(const QString& where, int version) {
    return QStringLiteral(
               "The catalogue %1 has schema version %2, newer than this program knows "
               "(%3). Use a newer version of the program; the catalogue was not changed.")
        .arg(where)
        .arg(version)
        .arg(currentVersion);
}

// Gives 0 for a database without tables, which migrate() then fills from the first step, and -1
// with *error set when the version cannot be told. The error is the end of a sentence that
// migrate() begins with "The catalogue" and its place.
int versionOf(QSqlDatabase& db, QString* error) {
    const QStringList tables = db.tables(QSql::Tables);
    if (!tables.contains(QStringLiteral("schema_version"))) {
        if (tables.isEmpty())
            return 0;
        *error = QStringLiteral("holds tables but no catalogue (no schema_version table)");
        return -1;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !query.next()) {
        *error = QStringLiteral("its schema version cannot be read");
        return -1;
    }
    // MAX over an empty table is NULL, which toInt() turns into 0.
    return query.value(0).toInt();
}

// Gives an empty string on success, otherwise the message to show. The target must not exceed the
// number of steps, as the list is indexed without a check.
QString migrate(QSqlDatabase& db, Engine engine, const QString& where, int target) {
    QString error;
    // Read once outside a transaction: a newer catalogue is refused before
    // anything could write to it.
    const int seen = versionOf(db, &error);
    if (seen < 0)
        return QStringLiteral("The catalogue %1 %2.").arg(where, error);
    if (seen > currentVersion)
        return tooNew(where, seen);
    // A catalogue that is up to date leaves here without taking a lock.
    if (seen >= target)
        return {};
    if (!begin(db, engine, &error))
        return QStringLiteral("The catalogue %1 cannot be locked for its migration: %2")
            .arg(where, error);
    // Another opener may have migrated it meanwhile.
    int version = versionOf(db, &error);
    QString failure;
    if (version < 0)
        failure = QStringLiteral("The catalogue %1 %2.").arg(where, error);
    else if (version > currentVersion)
        failure = tooNew(where, version);
    // From version 2 to target 4 this runs steps[2], records 3, runs steps[3] and records 4. When
    // another opener has already reached the target, no step runs and the COMMIT below only ends
    // the transaction.
    for (; failure.isEmpty() && version < target; ++version) {
        if (!steps()[static_cast<std::size_t>(version)](db, engine, &error) ||
            !recordVersion(db, version + 1, &error))
            failure =
                QStringLiteral("The catalogue %1 could not be brought to schema version %2: %3")
                    .arg(where)
                    .arg(version + 1)
                    .arg(error);
    }
    // Both engines undo table changes with the transaction, so a failure in a late step also takes
    // back the earlier steps of this call and their version rows. The ROLLBACK's own error goes to
    // a separate string, so the message tells the first cause.
    if (!failure.isEmpty()) {
        QString ignored;
        SqlExec::run(db, QStringLiteral("ROLLBACK"), &ignored);
        return failure;
    }
    if (!SqlExec::run(db, QStringLiteral("COMMIT"), &error))
        return QStringLiteral("The catalogue %1 could not be migrated: %2").arg(where, error);
    return {};
}

} // namespace CatalogueSchema
