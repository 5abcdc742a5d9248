// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/CatalogueResult.h"
#include "measurement/catalogue/CatalogueSchema.h"
#include "measurement/catalogue/CatalogueUrl.h"
#include "measurement/catalogue/RunFilter.h"
#include "measurement/catalogue/RunSummary.h"
#include "measurement/catalogue/StoredRun.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

// A catalogue of run documents in SQLite or PostgreSQL. Each object holds its
// own uniquely named database connection: use it on the thread that opened
// it, and give every thread its own Catalogue. Several processes may write to
// one catalogue at once: every write is one transaction (SQLite in WAL mode
// with a busy timeout), and a run is keyed by its document's UUID, so a run
// added twice is stored once.
class Catalogue {
public:
    // How long one statement may wait, in ms: for SQLite the busy time-out
    // (another writer's transaction), for PostgreSQL the statement and lock
    // time-outs (a held lock, a busy server).
    static constexpr int defaultTimeoutMs = 15000;

    // Opens (and on first use creates) the catalogue at url, "sqlite:PATH" or
    // "postgresql://USER@HOST:PORT/DB", and brings its tables to the current
    // schema version. A catalogue of a newer version is refused untouched.
    // A failure is unreachable for a server that does not answer and for an
    // SQLite file whose folder is not there (a share not mounted); a fault
    // of the SQLite file itself (a folder, no database, damaged, locked, a
    // newer schema) is not.
    static CatalogueResult<std::unique_ptr<Catalogue>> open(const QString& url,
                                                            int timeoutMs = defaultTimeoutMs);
    // Opens the catalogue at url to read it, and writes nothing: no file or
    // folder is made (a catalogue that is not there is refused as such), no
    // schema migrated (an older one is read as it is), and an SQLite
    // catalogue in a folder that cannot be written is read all the same.
    // Use it for list(), get() and pending() only.
    static CatalogueResult<std::unique_ptr<Catalogue>>
    openForReading(const QString& url, int timeoutMs = defaultTimeoutMs);

    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Stores the document in one transaction and gives its id; a document
    // whose UUID is stored already gives the stored run's id and changes
    // nothing. pendingFor, when given, marks a run kept locally for the lab
    // catalogue of that destination (CatalogueUrl::destination()).
    CatalogueResult<qint64> add(const RunDocument& document, const QString& pendingFor = QString());
    // Many documents in one transaction (all or none), their ids in order.
    CatalogueResult<std::vector<qint64>> add(const std::vector<RunDocument>& documents,
                                             const QString& pendingFor = QString());

    // Matching runs, newest start first. A run whose document cannot be
    // read is left out, with a warning that names it.
    CatalogueResult<std::vector<StoredRun>> list(const RunFilter& filter = {});

    // The matching runs one at a time, newest start first, none kept: for
    // output that grows with the catalogue. The visitor returns false to
    // stop. Gives how many runs it was handed.
    using Visit = std::function<bool(StoredRun&&)>;
    CatalogueResult<qint64> forEach(const RunFilter& filter, const Visit& visitor);

    // What a listing shows of the matching runs, newest start first, from
    // the catalogue's own columns: no document is read (in a catalogue of a
    // version before the columns, from the documents).
    CatalogueResult<std::vector<RunSummary>> summaries(const RunFilter& filter = {});
    CatalogueResult<StoredRun> get(qint64 id);

    // One page of list(filter): at most `limit` runs after the first
    // `offset`, so a long history is read a screenful at a time.
    CatalogueResult<std::vector<StoredRun>> listPage(const RunFilter& filter, int offset,
                                                     int limit);
    // How many runs match, without reading them.
    CatalogueResult<qint64> count(const RunFilter& filter = {});
    // Every sample and every operator named by a stored run, each once and
    // unsorted (operators without the empty name), read from the columns
    // alone.
    CatalogueResult<QStringList> samples();
    CatalogueResult<QStringList> operators();

    // The runs marked pending (with their destinations), oldest first, and
    // clearing the mark.
    CatalogueResult<std::vector<StoredRun>> pending();
    CatalogueResult<bool> markSent(const QUuid& uuid);

    const CatalogueUrl& url() const { return url_; }

private:
    // How the file is opened: to write (made when not there), to read, or to
    // read as it is (no shared-memory file beside it, which a folder that
    // cannot be written would refuse).
    enum class Access { Write, Read, ReadAsIs };

    Catalogue(CatalogueUrl url, QString connectionName, int timeoutMs);
    CatalogueResult<bool> connect(Access access = Access::Write);
    CatalogueResult<bool> readVersion();
    static CatalogueResult<std::unique_ptr<Catalogue>> openToRead(const CatalogueUrl& url,
                                                                  int timeoutMs, Access access);
    QString columns() const;
    CatalogueResult<std::vector<StoredRun>> select(const QString& where, const QVariantList& values,
                                                   const QString& order);
    CatalogueResult<qint64> visit(const QString& where, const QVariantList& values,
                                  const QString& order, const Visit& visitor);
    // A filter as SQL: conditions joined by AND, their values, the order
    // (with the limit).
    struct Query {
        QStringList conditions;
        QVariantList values;
        QString order;
    };
    Query queryOf(const RunFilter& filter) const;
    CatalogueResult<QStringList> distinct(const QString& column);
    QString failure(const QString& action, const QString& detail) const;
    // A failure of the catalogue's place rather than of its content: any
    // failure of a server (it may answer later), none of an SQLite file.
    bool serverFault() const { return url_.engine == CatalogueUrl::Engine::Postgresql; }
    bool begin(QString* error);
    bool insert(const RunDocument& document, const QString& pendingFor, qint64* id, QString* error);
    // The schema has the listing's columns (from version 3 on).
    bool hasSummaries() const { return version_ >= CatalogueSchema::summaryVersion; }

    CatalogueUrl url_;
    QString connectionName_;
    QSqlDatabase db_;
    int timeoutMs_;
    int version_;
};
