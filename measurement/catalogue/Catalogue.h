// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/CatalogueResult.h"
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
    // Opens (and on first use creates) the catalogue at url, "sqlite:PATH" or
    // "postgresql://USER@HOST:PORT/DB", and brings its tables to the current
    // schema version. A catalogue of a newer version is refused untouched.
    static CatalogueResult<std::unique_ptr<Catalogue>> open(const QString& url);

    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Stores the document in one transaction and gives its id; a document
    // whose UUID is stored already gives the stored run's id and changes
    // nothing. pending marks a run kept locally for the lab catalogue.
    CatalogueResult<qint64> add(const RunDocument& document, bool pending = false);
    // Many documents in one transaction (all or none), their ids in order.
    CatalogueResult<std::vector<qint64>> add(const std::vector<RunDocument>& documents,
                                             bool pending = false);

    // Matching runs, newest start first.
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

    // The runs marked pending, oldest first, and clearing the mark.
    CatalogueResult<std::vector<StoredRun>> pending();
    CatalogueResult<bool> markSent(const QUuid& uuid);

    const CatalogueUrl& url() const { return url_; }

private:
    Catalogue(CatalogueUrl url, QString connectionName);
    CatalogueResult<bool> connect();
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
    QString failure(const QString& action, const QString& detail) const;
    bool begin(QString* error);
    bool insert(const RunDocument& document, bool pending, qint64* id, QString* error);

    CatalogueUrl url_;
    QString connectionName_;
    QSqlDatabase db_;
    bool hasSummaries_ = false;
};
