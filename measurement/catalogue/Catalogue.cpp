// SPDX-License-Identifier: MIT
#include "measurement/catalogue/Catalogue.h"

#include "measurement/catalogue/CatalogueSchema.h"
#include "measurement/catalogue/IsoTime.h"
#include "measurement/catalogue/RunDocumentParse.h"
#include "measurement/catalogue/SqlExec.h"
#include "measurement/catalogue/SqliteProblem.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// How long opening waits for a PostgreSQL server, in seconds.
constexpr int postgresqlConnectTimeoutS = 5;

// Qt keeps connections in a process-wide list by name, and adding a name already in use replaces
// the older connection. The atomic counter gives each catalogue its own name, also when several
// threads open one: fpp_catalogue_0, fpp_catalogue_1 and so on.
QString nextConnectionName() {
    static std::atomic<unsigned long long> counter{0};
    return QStringLiteral("fpp_catalogue_%1").arg(counter.fetch_add(1));
}

// A text column never holds NULL: a run without notes (a null QString, which
// Qt SQL binds as NULL) stores the empty text.
QString textValue(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// A value as libpq's connection string reads it: in single quotes, with
// backslash and quote escaped.
QString quoted(QString value) {
    // The backslash goes first: done second, it would double the backslashes just put before the
    // quotes. it's becomes 'it\'s'.
    value.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    value.replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Our time-out first: the address's own parameters come after it, and libpq
// takes the last of a keyword given twice.
QString postgresqlOptions(const CatalogueUrl& url) {
    // Qt's connect options are separated by semicolons, so a parameter sslmode with value require
    // gives connect_timeout=5;sslmode='require'.
    QStringList options{QStringLiteral("connect_timeout=%1").arg(postgresqlConnectTimeoutS)};
    for (const auto& [key, value] : url.parameters)
        options << key + QLatin1Char('=') + quoted(value);
    return options.join(QLatin1Char(';'));
}

} // namespace

// Opens nothing; connect() does. The version starts as the current one, which holds after open()
// has migrated the database; the reading paths replace it with what readVersion() finds.
Catalogue::Catalogue(CatalogueUrl url, QString connectionName, int timeoutMs)
    : url_(std::move(url)), connectionName_(std::move(connectionName)), timeoutMs_(timeoutMs),
      version_(CatalogueSchema::currentVersion) {}

// The columns a select reads: id, pending, pending_for, document; those an
// older schema read for reading lacks stand in as constants.
QString Catalogue::columns() const {
    // The number and order of the columns are fixed, because visit() reads them by position.
    // Version 1 gives "id, 0, '', document", so its runs read as not pending.
    if (version_ >= CatalogueSchema::pendingForVersion)
        return QStringLiteral("id, pending, pending_for, document");
    if (version_ >= 2)
        return QStringLiteral("id, pending, '', document");
    return QStringLiteral("id, 0, '', document");
}

// Opens without creating or migrating anything. A plain read-only open comes first, and a second
// way is tried for SQLite files alone.
CatalogueResult<std::unique_ptr<Catalogue>> Catalogue::openForReading(const QString& urlText,
                                                                      int timeoutMs) {
    using Result = CatalogueResult<std::unique_ptr<Catalogue>>;
    QString error;
    const auto url = CatalogueUrl::parse(urlText, &error);
    if (!url)
        return Result::failure(error);
    Result opened = openToRead(*url, timeoutMs, Access::Read);
    if (opened.ok() || url->engine != CatalogueUrl::Engine::Sqlite)
        return opened;
    // In a folder no file can be made in (read-only media, a share mounted
    // read-only), SQLite cannot make the shared-memory file a catalogue in
    // WAL mode is read with: read the file as it is.
    const QFileInfo file(url->path);
    // Both conditions are needed. Immutable mode makes SQLite skip locking and change detection
    // and pass over a write-ahead log, so it is kept to existing files in folders that cannot be
    // written.
    if (!file.isFile() || QFileInfo(file.absolutePath()).isWritable())
        return opened;
    Result asIs = openToRead(*url, timeoutMs, Access::ReadAsIs);
    // When the second attempt fails too, the first error is returned, since it describes the
    // ordinary way of opening.
    return asIs.ok() ? std::move(asIs) : std::move(opened);
}

// Connects, then reads the schema version, which has to be known before any select because
// columns() depends on it. On failure the unique_ptr destroys the half-opened catalogue, and its
// destructor takes the connection off Qt's list.
CatalogueResult<std::unique_ptr<Catalogue>> Catalogue::openToRead(const CatalogueUrl& url,
                                                                  int timeoutMs, Access access) {
    using Result = CatalogueResult<std::unique_ptr<Catalogue>>;
    std::unique_ptr<Catalogue> catalogue(new Catalogue(url, nextConnectionName(), timeoutMs));
    if (const auto connected = catalogue->connect(access); !connected.ok())
        return Result::failureOf(connected);
    if (const auto version = catalogue->readVersion(); !version.ok())
        return Result::failureOf(version);
    return Result::success(std::move(catalogue));
}

// Sorts the version into four cases: below 0 it could not be read, 0 means no catalogue in this
// database, above the current version it is refused, and from 1 up to the current one it is
// accepted and kept in version_. Only the first case passes on the serverFault() flag.
CatalogueResult<bool> Catalogue::readVersion() {
    using Result = CatalogueResult<bool>;
    QString error;
    version_ = CatalogueSchema::versionOf(db_, &error);
    if (version_ < 0)
        return Result::failure(QStringLiteral("The catalogue %1 %2.").arg(url_.display(), error),
                               serverFault());
    if (version_ == 0)
        return Result::failure(
            QStringLiteral("There is no catalogue at %1: the database holds none.")
                .arg(url_.display()));
    if (version_ > CatalogueSchema::currentVersion)
        return Result::failure(CatalogueSchema::tooNew(url_.display(), version_));
    return Result::success(true);
}

// The order matters: removeDatabase() expects no QSqlDatabase object to refer to the connection
// any more, so the member is replaced by an empty one first. Queries made on db_ must be gone by
// then as well.
Catalogue::~Catalogue() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

// Builds the common error sentence, with SQLite's detail explained first. The three texts go in
// through one arg() call, so a percent sign in an address or a message is not taken for a
// placeholder.
QString Catalogue::failure(const QString& action, const QString& detail) const {
    const QString what = url_.engine == CatalogueUrl::Engine::Sqlite
                             ? SqliteProblem::explain(detail, timeoutMs_)
                             : detail;
    return QStringLiteral("Could not %1 the catalogue %2: %3").arg(action, url_.display(), what);
}

// Opens for writing: connect, then migrate the schema, and start over with a fresh catalogue while
// the SQLite file is locked. Any other problem ends it at the first attempt.
CatalogueResult<std::unique_ptr<Catalogue>> Catalogue::open(const QString& urlText, int timeoutMs) {
    using Result = CatalogueResult<std::unique_ptr<Catalogue>>;
    QString error;
    const auto url = CatalogueUrl::parse(urlText, &error);
    if (!url)
        return Result::failure(error);
    // Two stations opening a new SQLite catalogue at once can meet in a lock
    // that SQLite settles by failing one at once instead of waiting (one
    // reading the schema, the other creating it); that one opens again.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The deadline is checked after an attempt, so at least one is made even with a timeout of 0,
    // and the last one may run past the deadline.
    for (int attempt = 0;; ++attempt) {
        std::unique_ptr<Catalogue> catalogue(new Catalogue(*url, nextConnectionName(), timeoutMs));
        QString problem;
        // This value counts if the migration fails; a failed connect() replaces it with its own
        // flag.
        bool unreachable = catalogue->serverFault();
        if (const auto connected = catalogue->connect(); !connected.ok()) {
            problem = connected.error;
            unreachable = connected.unreachable;
        } else {
            // An empty text means success, which is what the test below relies on.
            problem = CatalogueSchema::migrate(catalogue->db_, url->engine, url->display());
        }
        if (problem.isEmpty())
            return Result::success(std::move(catalogue));
        // The lock is recognised from the finished message, so a change in how failure() or
        // SqliteProblem words it has to keep isLocked() working.
        const bool locked =
            url->engine == CatalogueUrl::Engine::Sqlite && SqliteProblem::isLocked(problem);
        if (!locked || std::chrono::steady_clock::now() > giveUp)
            return Result::failure(problem, unreachable);
        // Closes this attempt's connection before sleeping, so it holds nothing the other station
        // may be waiting for.
        catalogue.reset();
        // The pause grows from 10 ms in steps of 7 to 59 ms, then starts at 10 again with the
        // ninth attempt.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 7 * (attempt % 8)));
    }
}

// Sets up the connection for the engine, opens it, then runs the first statements that show
// whether it can be used. The access mode matters for SQLite only. A failure's second argument
// marks the catalogue as unreachable, as opposed to wrong or refused.
CatalogueResult<bool> Catalogue::connect(Access access) {
    using Result = CatalogueResult<bool>;
    const bool sqlite = url_.engine == CatalogueUrl::Engine::Sqlite;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    // Asked before the connection is added, so the message can name the driver that is needed.
    if (!QSqlDatabase::isDriverAvailable(driver))
        return Result::failure(
            failure(QStringLiteral("open"),
                    QStringLiteral("the Qt SQL driver %1 is not installed").arg(driver)));
    db_ = QSqlDatabase::addDatabase(driver, connectionName_);
    if (sqlite) {
        const QFileInfo file(url_.path);
        // Tested before the opening, because SQLite's own message would not say that the path is a
        // folder.
        if (file.isDir())
            return Result::failure(
                failure(QStringLiteral("open"),
                        QStringLiteral("%1 is a folder, not a catalogue file; give a file in it, "
                                       "e.g. sqlite:%2")
                            .arg(url_.path, QDir(url_.path).filePath(QString::fromLatin1(
                                                CatalogueUrl::defaultFileName)))));
        // Ends a read of a missing file here with a plain message, before the step that makes
        // folders.
        if (access != Access::Write && !file.exists())
            return Result::failure(
                QStringLiteral("There is no catalogue at %1: no such file (nothing was made).")
                    .arg(url_.display()));
        // A folder that is not there is a share that is not mounted: it may
        // be back later.
        const QString folder = file.absolutePath();
        // mkpath() also succeeds when the folder is already there, so only a folder that can be
        // neither found nor made ends here.
        if (access == Access::Write && !QDir().mkpath(folder))
            return Result::failure(
                failure(QStringLiteral("create"),
                        QStringLiteral("the folder %1 cannot be made").arg(folder)),
                true);
        // For this many milliseconds SQLite tries again on a locked file before it reports the
        // lock.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeoutMs_);
        if (access != Access::Write)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        if (access == Access::ReadAsIs) {
            options += QStringLiteral(";QSQLITE_OPEN_URI");
            db_.setDatabaseName(
                QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                QStringLiteral("?immutable=1"));
        } else {
            db_.setDatabaseName(url_.path);
        }
        // Qt reads the options when the connection opens, so they have to be set before open().
        db_.setConnectOptions(options);
    } else {
        // No password here: the client library reads PGPASSWORD or ~/.pgpass.
        db_.setHostName(url_.host);
        db_.setPort(url_.port);
        db_.setDatabaseName(url_.database);
        db_.setUserName(url_.user);
        db_.setConnectOptions(postgresqlOptions(url_));
    }
    // The database's own text is preferred; when it is empty, for instance because the driver
    // itself failed, the general text stands in.
    if (!db_.open()) {
        const QSqlError fault = db_.lastError();
        const QString detail = fault.databaseText().isEmpty() ? fault.text() : fault.databaseText();
        return Result::failure(failure(QStringLiteral("open"), detail.trimmed()), serverFault());
    }
    QString error;
    // PostgreSQL reads a bare number for both settings as milliseconds, and SET holds for this
    // session only. A failure here counts as unreachable.
    if (!sqlite) {
        // No statement waits without end for a lock another session holds
        // or for a server that is busy: it fails, and the run is kept.
        for (const char* setting : {"statement_timeout", "lock_timeout"})
            if (!SqlExec::run(
                    db_, QStringLiteral("SET %1 = %2").arg(QLatin1String(setting)).arg(timeoutMs_),
                    &error))
                return Result::failure(failure(QStringLiteral("open"), error), true);
    }
    // SQLite opens a file without looking at its content, so a successful open() proves little;
    // the first query makes it read the header.
    if (sqlite) {
        // A non-database file fails here, before anything is written.
        if (!SqlExec::run(db_, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), &error))
            return Result::failure(failure(QStringLiteral("open"), error));
        // Readers and writers do not block each other; the journal mode stays
        // with the file. Only our own catalogues get here (a newer one is
        // refused by the migration before this is set).
        const int version = CatalogueSchema::versionOf(db_, &error);
        // In open() this runs before the migration, so the version test here is what keeps the
        // journal mode of a newer catalogue unchanged. In that case connect() still succeeds. A
        // new database, version 0, is switched to WAL; the reading modes leave the file's mode
        // alone.
        if (access == Access::Write && version >= 0 && version <= CatalogueSchema::currentVersion &&
            !SqlExec::run(db_, QStringLiteral("PRAGMA journal_mode=WAL"), &error))
            return Result::failure(failure(QStringLiteral("open"), error));
    }
    return Result::success(true);
}

// IMMEDIATE takes SQLite's write lock at once, where the busy timeout applies. A plain BEGIN would
// take it at the first write, and a transaction that has already read can then fail without
// waiting.
bool Catalogue::begin(QString* error) {
    return SqlExec::run(db_,
                        url_.engine == CatalogueUrl::Engine::Sqlite
                            ? QStringLiteral("BEGIN IMMEDIATE")
                            : QStringLiteral("BEGIN"),
                        error);
}

// Storing a run twice is no error: the conflict on uuid leaves the existing row untouched, its
// pending mark included, and the select then finds its id. That select is needed because a skipped
// insert yields no new id. It runs inside the caller's transaction.
bool Catalogue::insert(const RunDocument& document, const QString& pendingFor, qint64* id,
                       QString* error) {
    const QString uuid = document.uuid.toString(QUuid::WithoutBraces);
    QSqlQuery insert(db_);
    QSqlQuery find(db_);
    const bool prepared =
        SqlExec::prepare(insert,
                         QStringLiteral("INSERT INTO runs (uuid, start_time, start_ms, sample, "
                                        "operator, notes, outcome, pending, pending_for, map_name, "
                                        "mean_ohm_sq, deviation_ohm_sq, n, document) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                        "ON CONFLICT (uuid) DO NOTHING"),
                         error) &&
        SqlExec::prepare(find, QStringLiteral("SELECT id FROM runs WHERE uuid = ?"), error);
    // Values are bound by position, so these calls must keep the order of the column list above,
    // fourteen in all.
    insert.addBindValue(uuid);
    insert.addBindValue(IsoTime::format(document.start));
    // The start is stored twice: as ISO text for summaries() to show, and as milliseconds for
    // filters and sorting, which compare as numbers.
    insert.addBindValue(document.start.toMSecsSinceEpoch());
    insert.addBindValue(textValue(document.sample));
    insert.addBindValue(textValue(document.operatorName));
    insert.addBindValue(textValue(document.notes));
    insert.addBindValue(RunDocument::outcomeWord(document.outcome));
    // A run is pending exactly when it is kept for another catalogue, so pending and pending_for
    // are set from the same text.
    insert.addBindValue(pendingFor.isEmpty() ? 0 : 1);
    insert.addBindValue(textValue(pendingFor));
    insert.addBindValue(textValue(document.mapName()));
    insert.addBindValue(SqlExec::real(document.results.mean));
    insert.addBindValue(SqlExec::real(document.results.deviation));
    insert.addBindValue(document.results.n);
    // The whole document goes in as well. Full runs are read back from it, while the columns above
    // serve searching and summaries.
    insert.addBindValue(QString::fromUtf8(document.toCompactJsonText()));
    find.addBindValue(uuid);
    // Each step runs only if the one before it succeeded. If the select finds no row, the result
    // is false although no statement has set an error.
    const bool written =
        prepared && SqlExec::run(insert, error) && SqlExec::run(find, error) && find.next();
    *id = written ? find.value(0).toLongLong() : 0;
    // Ends the select after its one row, so no read is still active when add() commits.
    find.finish();
    return written;
}

// All documents or none: one transaction spans them, and the ids come back in the order of the
// documents. An empty list gives an empty list of ids.
CatalogueResult<std::vector<qint64>> Catalogue::add(const std::vector<RunDocument>& documents,
                                                    const QString& pendingFor) {
    using Result = CatalogueResult<std::vector<qint64>>;
    QString error;
    if (!begin(&error))
        return Result::failure(failure(QStringLiteral("write to"), error), serverFault());
    std::vector<qint64> ids;
    ids.reserve(documents.size());
    bool written = true;
    // Stops at the first document that fails. The 0 pushed for it never gets out, because the ids
    // are dropped with the rollback.
    for (std::size_t i = 0; written && i < documents.size(); ++i) {
        qint64 id = 0;
        written = insert(documents[i], pendingFor, &id, &error);
        ids.push_back(id);
    }
    // A failed COMMIT is rolled back too, so the connection is not left inside a transaction. The
    // rollback's own error goes to a separate text so that it cannot replace the one that caused
    // it.
    if (!written || !SqlExec::run(db_, QStringLiteral("COMMIT"), &error)) {
        QString ignored;
        SqlExec::run(db_, QStringLiteral("ROLLBACK"), &ignored);
        return Result::failure(
            failure(QStringLiteral("write to"),
                    error.isEmpty() ? QStringLiteral("the run was not stored") : error),
            serverFault());
    }
    return Result::success(std::move(ids));
}

// One document gives exactly one id on success, so front() exists.
CatalogueResult<qint64> Catalogue::add(const RunDocument& document, const QString& pendingFor) {
    auto added = add(std::vector<RunDocument>{document}, pendingFor);
    if (!added.ok())
        return CatalogueResult<qint64>::failureOf(added);
    return CatalogueResult<qint64>::success(added.value->front());
}

// The one place where full runs are read; select() and forEach() both come through here. `where`
// holds a question mark for each entry of `values`, in the same order, while the columns and the
// order go in as SQL text, because placeholders cannot stand for those.
CatalogueResult<qint64> Catalogue::visit(const QString& where, const QVariantList& values,
                                         const QString& order, const Visit& visitor) {
    using Result = CatalogueResult<qint64>;
    QSqlQuery query(db_);
    // Forward only: SQLite steps through the rows, PostgreSQL's client
    // fetches them one at a time, so no whole result is held.
    query.setForwardOnly(true);
    QString error;
    const bool prepared = SqlExec::prepare(
        query,
        QStringLiteral("SELECT %1 FROM runs%2 ORDER BY %3")
            .arg(columns(), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, order),
        &error);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!prepared || !SqlExec::run(query, &error))
        return Result::failure(failure(QStringLiteral("read"), error), serverFault());
    qint64 count = 0;
    QStringList skipped;
    // The visitor is called while the query is still open, one run at a time.
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        RunDocumentParse parsed = RunDocument::fromJsonText(query.value(3).toString().toUtf8());
        // One document that cannot be read does not hide all the others.
        if (!parsed.ok()) {
            skipped << QStringLiteral("Run %1 of the catalogue %2 is left out: its document "
                                      "cannot be read (%3)")
                           .arg(id)
                           .arg(url_.display(), parsed.error);
            continue;
        }
        // Counted before the call, so the run at which the visitor stops is included: stopping at
        // the third run gives 3. Runs left out are not counted.
        ++count;
        if (!visitor({id, std::move(*parsed.document), query.value(1).toInt() != 0,
                      query.value(2).toString()}))
            break;
    }
    Result result = Result::success(count);
    // The runs left out travel as warnings beside a successful result, and the callers that
    // collect runs pass them on.
    result.warnings = skipped;
    return result;
}

// Collects what visit() delivers. The visitor always asks for more, so any limit has to be in
// `order`.
CatalogueResult<std::vector<StoredRun>>
Catalogue::select(const QString& where, const QVariantList& values, const QString& order) {
    using Result = CatalogueResult<std::vector<StoredRun>>;
    std::vector<StoredRun> runs;
    const auto visited = visit(where, values, order, [&runs](StoredRun&& run) {
        runs.push_back(std::move(run));
        return true;
    });
    if (!visited.ok())
        return Result::failureOf(visited);
    Result result = Result::success(std::move(runs));
    result.warnings = visited.warnings;
    return result;
}

// Translates a filter into conditions, values and an order, without running anything. Sample "A1"
// with limit 10 gives "sample = ?", the value A1, and "start_ms DESC, id DESC LIMIT 10". An empty
// filter gives no conditions, which selects every run.
Catalogue::Query Catalogue::queryOf(const RunFilter& filter) const {
    Query query;
    const auto when = [&query](const QString& condition, const QVariant& value) {
        query.conditions << condition;
        query.values << value;
    };
    if (!filter.sample.isEmpty())
        when(QStringLiteral("sample = ?"), filter.sample);
    if (!filter.operatorName.isEmpty())
        when(QStringLiteral("operator = ?"), filter.operatorName);
    // Both time bounds are inclusive and independent; an invalid date leaves its side open.
    if (filter.from.isValid())
        when(QStringLiteral("start_ms >= ?"), filter.from.toMSecsSinceEpoch());
    if (filter.to.isValid())
        when(QStringLiteral("start_ms <= ?"), filter.to.toMSecsSinceEpoch());
    // An older catalogue has no map column: its documents say (forEach).
    const bool mapInSql = filter.map.isEmpty() || hasSummaries();
    if (!filter.map.isEmpty() && mapInSql)
        when(QStringLiteral("map_name = ?"), filter.map);
    // Newest first. The id settles runs that started in the same millisecond, so the order stays
    // the same from one query to the next.
    query.order = QStringLiteral("start_ms DESC, id DESC");
    // When the map has to be checked in the documents, the limit stays out of the SQL: LIMIT 10
    // would otherwise count runs of other maps and return too few.
    if (filter.limit > 0 && mapInSql)
        query.order += QStringLiteral(" LIMIT %1").arg(filter.limit);
    return query;
}

// With a map column, or no map asked for, SQL does all the filtering. Otherwise each document is
// read and compared here, and the limit is applied to the matches.
CatalogueResult<qint64> Catalogue::forEach(const RunFilter& filter, const Visit& visitor) {
    const Query query = queryOf(filter);
    const QString where = query.conditions.join(QStringLiteral(" AND "));
    if (filter.map.isEmpty() || hasSummaries())
        return visit(where, query.values, query.order, visitor);
    qint64 kept = 0;
    const auto visited = visit(where, query.values, query.order, [&](StoredRun&& run) {
        // Returning true skips this run and goes on to the next.
        if (run.document.mapName() != filter.map)
            return true;
        ++kept;
        // With limit 3, the third match is still passed to the visitor, then 3 < 3 is false and
        // the reading ends. A limit of 0 or less means no limit.
        return visitor(std::move(run)) && (filter.limit <= 0 || kept < filter.limit);
    });
    if (!visited.ok())
        return visited;
    // The count from visit() includes runs of other maps, so the number of matches replaces it.
    auto result = CatalogueResult<qint64>::success(kept);
    result.warnings = visited.warnings;
    return result;
}

// Holds every matching document in memory at once; forEach() handles them one by one, and
// summaries() keeps only the short form.
CatalogueResult<std::vector<StoredRun>> Catalogue::list(const RunFilter& filter) {
    using Result = CatalogueResult<std::vector<StoredRun>>;
    std::vector<StoredRun> runs;
    const auto visited = forEach(filter, [&runs](StoredRun&& run) {
        runs.push_back(std::move(run));
        return true;
    });
    if (!visited.ok())
        return Result::failureOf(visited);
    Result result = Result::success(std::move(runs));
    result.warnings = visited.warnings;
    return result;
}

namespace {

// Fills the same fields that the SQL path of summaries() reads from columns, so both kinds of
// catalogue give the same list.
RunSummary summaryOf(const StoredRun& run) {
    RunSummary out;
    out.id = run.id;
    out.start = run.document.start;
    out.sample = run.document.sample;
    out.operatorName = run.document.operatorName;
    out.outcome = run.document.outcome;
    out.results.mean = run.document.results.mean;
    out.results.deviation = run.document.results.deviation;
    out.results.n = run.document.results.n;
    out.pending = run.pending;
    return out;
}

double realOf(const QVariant& value) {
    return value.isNull() ? RunDocument::notANumber : value.toDouble();
}

} // namespace

// Reads the list's values from columns without parsing documents where the schema has them. An
// older catalogue takes the slower way through forEach(), which may add warnings about unreadable
// documents.
CatalogueResult<std::vector<RunSummary>> Catalogue::summaries(const RunFilter& filter) {
    using Result = CatalogueResult<std::vector<RunSummary>>;
    std::vector<RunSummary> out;
    if (!hasSummaries()) {
        const auto visited = forEach(filter, [&out](StoredRun&& run) {
            out.push_back(summaryOf(run));
            return true;
        });
        if (!visited.ok())
            return Result::failureOf(visited);
        Result result = Result::success(std::move(out));
        result.warnings = visited.warnings;
        return result;
    }
    // The map condition and the limit are both in the SQL here, because hasSummaries() is true.
    const Query parts = queryOf(filter);
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    // The loop below reads these nine columns by position, so a column added or moved here changes
    // the indexes there.
    query.prepare(
        QStringLiteral("SELECT id, pending, start_time, sample, operator, outcome, "
                       "mean_ohm_sq, deviation_ohm_sq, n FROM runs%1 ORDER BY %2")
            .arg(parts.conditions.isEmpty()
                     ? QString()
                     : QStringLiteral(" WHERE ") + parts.conditions.join(QStringLiteral(" AND ")),
                 parts.order));
    for (const QVariant& value : parts.values)
        query.addBindValue(value);
    QString error;
    if (!SqlExec::run(query, &error))
        return Result::failure(failure(QStringLiteral("read"), error));
    while (query.next()) {
        RunSummary run;
        run.id = query.value(0).toLongLong();
        run.pending = query.value(1).toInt() != 0;
        // A start that cannot be parsed becomes an invalid date, and the run still appears in the
        // list.
        run.start = IsoTime::parse(query.value(2).toString()).value_or(QDateTime());
        run.sample = query.value(3).toString();
        run.operatorName = query.value(4).toString();
        // An outcome word that is not recognised is shown as Failed.
        run.outcome = RunDocument::outcomeFromWord(query.value(5).toString())
                          .value_or(RunDocument::Outcome::Failed);
        run.results.mean = realOf(query.value(6));
        run.results.deviation = realOf(query.value(7));
        run.results.n = query.value(8).toInt();
        out.push_back(std::move(run));
    }
    return Result::success(std::move(out));
}

CatalogueResult<std::vector<StoredRun>> Catalogue::listPage(const RunFilter& filter, int offset,
                                                            int limit) {
    Query query = queryOf(filter);
    // Appended after the filter's values because LIMIT and OFFSET are the last placeholders.
    // Negative numbers become 0. The third page of 50 runs has limit 50 and offset 100.
    query.values << std::max(limit, 0) << std::max(offset, 0);
    // Uses its own order text in place of the one from queryOf(), so the filter's limit plays no
    // part in paging.
    return select(query.conditions.join(QStringLiteral(" AND ")), query.values,
                  QStringLiteral("start_ms DESC, id DESC LIMIT ? OFFSET ?"));
}

// Uses the filter's conditions but not its order or limit, so the number can be larger than what
// list() returns for the same filter.
CatalogueResult<qint64> Catalogue::count(const RunFilter& filter) {
    using Result = CatalogueResult<qint64>;
    const Query parts = queryOf(filter);
    const QString where = parts.conditions.join(QStringLiteral(" AND "));
    const QVariantList& values = parts.values;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM runs") +
                  (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    for (const QVariant& value : values)
        query.addBindValue(value);
    QString error;
    // COUNT gives one row even for an empty table, so a missing row is treated as a failed read.
    if (!SqlExec::run(query, &error) || !query.next())
        return Result::failure(failure(QStringLiteral("read"), error));
    return Result::success(query.value(0).toLongLong());
}

// The column name becomes part of the SQL, as a placeholder cannot stand for a name, so callers
// must pass a fixed column name as the two below do. Empty texts, stored for runs without the
// entry, are left out. The names come in no set order.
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

// An id belongs to one row at most, so the list holds one run or none.
CatalogueResult<StoredRun> Catalogue::get(qint64 id) {
    using Result = CatalogueResult<StoredRun>;
    auto found = select(QStringLiteral("id = ?"), {id}, QStringLiteral("id"));
    if (!found.ok())
        return Result::failure(found.error);
    // The row exists but its document could not be read: the warning says so, where the message
    // below would wrongly claim there is no such run.
    if (found.value->empty() && !found.warnings.isEmpty())
        return Result::failure(found.warnings.front());
    if (found.value->empty())
        return Result::failure(
            QStringLiteral("The catalogue %1 has no run %2").arg(url_.display()).arg(id));
    return Result::success(std::move(found.value->front()));
}

CatalogueResult<std::vector<StoredRun>> Catalogue::pending() {
    if (version_ < 2) // nothing was kept for a lab catalogue before version 2
        return CatalogueResult<std::vector<StoredRun>>::success({});
    // Oldest first, unlike list(), with the id again settling equal start times.
    return select(QStringLiteral("pending <> 0"), {}, QStringLiteral("start_ms, id"));
}

// Finds the run by its uuid, the key insert() keeps unique. Only the mark is cleared; pending_for
// keeps its text. A uuid that matches no row still counts as success, and so does a second call
// for the same run.
CatalogueResult<bool> Catalogue::markSent(const QUuid& uuid) {
    using Result = CatalogueResult<bool>;
    QSqlQuery query(db_);
    QString error;
    const bool prepared = SqlExec::prepare(
        query, QStringLiteral("UPDATE runs SET pending = 0 WHERE uuid = ?"), &error);
    query.addBindValue(uuid.toString(QUuid::WithoutBraces));
    if (!prepared || !SqlExec::run(query, &error))
        return Result::failure(failure(QStringLiteral("write to"), error), serverFault());
    return Result::success(true);
}
