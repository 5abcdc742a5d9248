// SPDX-License-Identifier: MIT
#include "measurement/catalogue/Catalogue.h"

#include "measurement/catalogue/CatalogueSchema.h"
#include "measurement/catalogue/IsoTime.h"
#include "measurement/catalogue/RunDocumentParse.h"
#include "measurement/catalogue/SqlExec.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// How long a writer waits for another's transaction on SQLite, in ms.
constexpr int sqliteBusyTimeoutMs = 15000;
// How long opening waits for a PostgreSQL server, in seconds.
constexpr int postgresqlConnectTimeoutS = 5;

QString nextConnectionName() {
    static std::atomic<unsigned long long> counter{0};
    return QStringLiteral("fpp_catalogue_%1").arg(counter.fetch_add(1));
}

const QString columns = QStringLiteral("id, pending, document");

// A text column never holds NULL: a run without notes (a null QString, which
// Qt SQL binds as NULL) stores the empty text.
QString textValue(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

Catalogue::Catalogue(CatalogueUrl url, QString connectionName)
    : url_(std::move(url)), connectionName_(std::move(connectionName)) {}

Catalogue::~Catalogue() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

QString Catalogue::failure(const QString& action, const QString& detail) const {
    return QStringLiteral("Could not %1 the catalogue %2: %3").arg(action, url_.display(), detail);
}

CatalogueResult<std::unique_ptr<Catalogue>> Catalogue::open(const QString& urlText) {
    using Result = CatalogueResult<std::unique_ptr<Catalogue>>;
    QString error;
    const auto url = CatalogueUrl::parse(urlText, &error);
    if (!url)
        return Result::failure(error);
    // Two stations opening a new SQLite catalogue at once can meet in a lock
    // that SQLite settles by failing one at once instead of waiting (one
    // reading the schema, the other creating it); that one opens again.
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(sqliteBusyTimeoutMs);
    for (int attempt = 0;; ++attempt) {
        std::unique_ptr<Catalogue> catalogue(new Catalogue(*url, nextConnectionName()));
        QString problem;
        if (const auto connected = catalogue->connect(); !connected.ok())
            problem = connected.error;
        else
            problem = CatalogueSchema::migrate(catalogue->db_, url->engine, url->display());
        if (problem.isEmpty())
            return Result::success(std::move(catalogue));
        const bool locked = url->engine == CatalogueUrl::Engine::Sqlite &&
                            problem.contains(QLatin1String("locked"), Qt::CaseInsensitive);
        if (!locked || std::chrono::steady_clock::now() > giveUp)
            return Result::failure(problem);
        catalogue.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 7 * (attempt % 8)));
    }
}

CatalogueResult<bool> Catalogue::connect() {
    using Result = CatalogueResult<bool>;
    const bool sqlite = url_.engine == CatalogueUrl::Engine::Sqlite;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return Result::failure(
            failure(QStringLiteral("open"),
                    QStringLiteral("the Qt SQL driver %1 is not installed").arg(driver)));
    db_ = QSqlDatabase::addDatabase(driver, connectionName_);
    if (sqlite) {
        const QString folder = QFileInfo(url_.path).absolutePath();
        if (!QDir().mkpath(folder))
            return Result::failure(
                failure(QStringLiteral("create"),
                        QStringLiteral("the folder %1 cannot be made").arg(folder)));
        db_.setDatabaseName(url_.path);
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(sqliteBusyTimeoutMs));
    } else {
        // No password here: the client library reads PGPASSWORD or ~/.pgpass.
        db_.setHostName(url_.host);
        db_.setPort(url_.port);
        db_.setDatabaseName(url_.database);
        db_.setUserName(url_.user);
        db_.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(postgresqlConnectTimeoutS));
    }
    if (!db_.open()) {
        const QSqlError fault = db_.lastError();
        const QString detail = fault.databaseText().isEmpty() ? fault.text() : fault.databaseText();
        return Result::failure(failure(QStringLiteral("open"), detail.trimmed()));
    }
    if (sqlite) {
        // A non-database file fails here, before anything is written.
        QString error;
        if (!SqlExec::run(db_, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), &error))
            return Result::failure(failure(QStringLiteral("open"), error));
        // Readers and writers do not block each other; the journal mode stays
        // with the file. Only our own catalogues get here (a newer one is
        // refused by the migration before this is set).
        int version = CatalogueSchema::versionOf(db_, &error);
        if (version >= 0 && version <= CatalogueSchema::currentVersion &&
            !SqlExec::run(db_, QStringLiteral("PRAGMA journal_mode=WAL"), &error))
            return Result::failure(failure(QStringLiteral("open"), error));
    }
    return Result::success(true);
}

bool Catalogue::begin(QString* error) {
    return SqlExec::run(db_,
                        url_.engine == CatalogueUrl::Engine::Sqlite
                            ? QStringLiteral("BEGIN IMMEDIATE")
                            : QStringLiteral("BEGIN"),
                        error);
}

CatalogueResult<qint64> Catalogue::add(const RunDocument& document, bool pending) {
    using Result = CatalogueResult<qint64>;
    const QString uuid = document.uuid.toString(QUuid::WithoutBraces);
    QString error;
    if (!begin(&error))
        return Result::failure(failure(QStringLiteral("write to"), error));
    QSqlQuery insert(db_);
    insert.prepare(QStringLiteral(
        "INSERT INTO runs (uuid, start_time, start_ms, sample, operator, notes, outcome, pending, "
        "document) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (uuid) DO NOTHING"));
    insert.addBindValue(uuid);
    insert.addBindValue(IsoTime::format(document.start));
    insert.addBindValue(document.start.toMSecsSinceEpoch());
    insert.addBindValue(textValue(document.sample));
    insert.addBindValue(textValue(document.operatorName));
    insert.addBindValue(textValue(document.notes));
    insert.addBindValue(RunDocument::outcomeWord(document.outcome));
    insert.addBindValue(pending ? 1 : 0);
    insert.addBindValue(QString::fromUtf8(document.toJsonText()));
    QSqlQuery find(db_);
    find.prepare(QStringLiteral("SELECT id FROM runs WHERE uuid = ?"));
    find.addBindValue(uuid);
    const bool written = SqlExec::run(insert, &error) && SqlExec::run(find, &error) && find.next();
    const qint64 id = written ? find.value(0).toLongLong() : 0;
    find.finish();
    if (!written || !SqlExec::run(db_, QStringLiteral("COMMIT"), &error)) {
        QString ignored;
        SqlExec::run(db_, QStringLiteral("ROLLBACK"), &ignored);
        return Result::failure(
            failure(QStringLiteral("write to"),
                    error.isEmpty() ? QStringLiteral("the run was not stored") : error));
    }
    return Result::success(id);
}

CatalogueResult<std::vector<StoredRun>>
Catalogue::select(const QString& where, const QVariantList& values, const QString& order) {
    using Result = CatalogueResult<std::vector<StoredRun>>;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT %1 FROM runs%2 ORDER BY %3")
            .arg(columns, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, order));
    for (const QVariant& value : values)
        query.addBindValue(value);
    QString error;
    if (!SqlExec::run(query, &error))
        return Result::failure(failure(QStringLiteral("read"), error));
    std::vector<StoredRun> runs;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        RunDocumentParse parsed = RunDocument::fromJsonText(query.value(2).toString().toUtf8());
        if (!parsed.ok())
            return Result::failure(failure(QStringLiteral("read"),
                                           QStringLiteral("run %1: %2").arg(id).arg(parsed.error)));
        runs.push_back({id, std::move(*parsed.document), query.value(1).toInt() != 0});
    }
    return Result::success(std::move(runs));
}

namespace {

// The WHERE clause of a filter, its values appended to `values`.
QString whereOf(const RunFilter& filter, QVariantList& values) {
    QStringList conditions;
    if (!filter.sample.isEmpty()) {
        conditions << QStringLiteral("sample = ?");
        values << filter.sample;
    }
    if (!filter.operatorName.isEmpty()) {
        conditions << QStringLiteral("operator = ?");
        values << filter.operatorName;
    }
    if (filter.from.isValid()) {
        conditions << QStringLiteral("start_ms >= ?");
        values << filter.from.toMSecsSinceEpoch();
    }
    if (filter.to.isValid()) {
        conditions << QStringLiteral("start_ms <= ?");
        values << filter.to.toMSecsSinceEpoch();
    }
    return conditions.join(QStringLiteral(" AND "));
}

const QString newestFirst = QStringLiteral("start_ms DESC, id DESC");

} // namespace

CatalogueResult<std::vector<StoredRun>> Catalogue::list(const RunFilter& filter) {
    QVariantList values;
    const QString where = whereOf(filter, values);
    return select(where, values, newestFirst);
}

CatalogueResult<std::vector<StoredRun>> Catalogue::listPage(const RunFilter& filter, int offset,
                                                            int limit) {
    QVariantList values;
    const QString where = whereOf(filter, values);
    values << std::max(limit, 0) << std::max(offset, 0);
    return select(where, values, newestFirst + QStringLiteral(" LIMIT ? OFFSET ?"));
}

CatalogueResult<qint64> Catalogue::count(const RunFilter& filter) {
    using Result = CatalogueResult<qint64>;
    QVariantList values;
    const QString where = whereOf(filter, values);
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM runs") +
                  (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    for (const QVariant& value : values)
        query.addBindValue(value);
    QString error;
    if (!SqlExec::run(query, &error) || !query.next())
        return Result::failure(failure(QStringLiteral("read"), error));
    return Result::success(query.value(0).toLongLong());
}

CatalogueResult<QStringList> Catalogue::distinct(const QString& column) {
    using Result = CatalogueResult<QStringList>;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT DISTINCT %1 FROM runs WHERE %1 <> ''").arg(column));
    QString error;
    if (!SqlExec::run(query, &error))
        return Result::failure(failure(QStringLiteral("read"), error));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return Result::success(names);
}

CatalogueResult<QStringList> Catalogue::samples() {
    return distinct(QStringLiteral("sample"));
}

CatalogueResult<QStringList> Catalogue::operators() {
    return distinct(QStringLiteral("operator"));
}

CatalogueResult<StoredRun> Catalogue::get(qint64 id) {
    using Result = CatalogueResult<StoredRun>;
    auto found = select(QStringLiteral("id = ?"), {id}, QStringLiteral("id"));
    if (!found.ok())
        return Result::failure(found.error);
    if (found.value->empty())
        return Result::failure(
            QStringLiteral("The catalogue %1 has no run %2").arg(url_.display()).arg(id));
    return Result::success(std::move(found.value->front()));
}

CatalogueResult<std::vector<StoredRun>> Catalogue::pending() {
    return select(QStringLiteral("pending <> 0"), {}, QStringLiteral("start_ms, id"));
}

CatalogueResult<bool> Catalogue::markSent(const QUuid& uuid) {
    using Result = CatalogueResult<bool>;
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("UPDATE runs SET pending = 0 WHERE uuid = ?"));
    query.addBindValue(uuid.toString(QUuid::WithoutBraces));
    QString error;
    if (!SqlExec::run(query, &error))
        return Result::failure(failure(QStringLiteral("write to"), error));
    return Result::success(true);
}
