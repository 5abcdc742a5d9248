// SPDX-License-Identifier: MIT
#include "measurement/catalogue/CatalogueSchema.h"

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

bool runAll(QSqlDatabase& db, const QStringList& statements, QString* error) {
    for (const QString& statement : statements)
        if (!SqlExec::run(db, statement, error))
            return false;
    return true;
}

bool createVersion1(QSqlDatabase& db, Engine engine, QString* error) {
    const QString id = engine == Engine::Sqlite
                           ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                           : QStringLiteral("BIGSERIAL PRIMARY KEY");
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
    std::vector<std::pair<qint64, QString>> notes;
    while (rows.next()) {
        const QJsonObject doc = QJsonDocument::fromJson(rows.value(1).toString().toUtf8()).object();
        const QString text = doc.value(QStringLiteral("notes")).toString();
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

bool toVersion3(QSqlDatabase& db, Engine, QString* error) {
    return SqlExec::run(
        db, QStringLiteral("ALTER TABLE runs ADD COLUMN pending_for TEXT NOT NULL DEFAULT ''"),
        error);
}

using Step = std::function<bool(QSqlDatabase&, Engine, QString*)>;

// steps[k] brings version k to version k + 1.
const std::vector<Step>& steps() {
    static const std::vector<Step> all{createVersion1, toVersion2, toVersion3};
    return all;
}

bool recordVersion(QSqlDatabase& db, int version, QString* error) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO schema_version (version, applied_at) VALUES (?, ?)"));
    query.addBindValue(version);
    query.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return SqlExec::run(query, error);
}

bool begin(QSqlDatabase& db, Engine engine, QString* error) {
    if (engine == Engine::Sqlite)
        return SqlExec::run(db, QStringLiteral("BEGIN IMMEDIATE"), error);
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
    return query.value(0).toInt();
}

QString migrate(QSqlDatabase& db, Engine engine, const QString& where, int target) {
    QString error;
    // Read once outside a transaction: a newer catalogue is refused before
    // anything could write to it.
    const int seen = versionOf(db, &error);
    if (seen < 0)
        return QStringLiteral("The catalogue %1 %2.").arg(where, error);
    if (seen > currentVersion)
        return tooNew(where, seen);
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
    for (; failure.isEmpty() && version < target; ++version) {
        if (!steps()[static_cast<std::size_t>(version)](db, engine, &error) ||
            !recordVersion(db, version + 1, &error))
            failure =
                QStringLiteral("The catalogue %1 could not be brought to schema version %2: %3")
                    .arg(where)
                    .arg(version + 1)
                    .arg(error);
    }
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
