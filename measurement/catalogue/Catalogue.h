// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/CatalogueResult.h"
#include "measurement/catalogue/CatalogueUrl.h"
#include "measurement/catalogue/RunFilter.h"
#include "measurement/catalogue/StoredRun.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUuid>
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

    // Matching runs, newest start first.
    CatalogueResult<std::vector<StoredRun>> list(const RunFilter& filter = {});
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

    // The runs marked pending, oldest first, and clearing the mark.
    CatalogueResult<std::vector<StoredRun>> pending();
    CatalogueResult<bool> markSent(const QUuid& uuid);

    const CatalogueUrl& url() const { return url_; }

private:
    Catalogue(CatalogueUrl url, QString connectionName);
    CatalogueResult<bool> connect();
    CatalogueResult<std::vector<StoredRun>> select(const QString& where, const QVariantList& values,
                                                   const QString& order);
    CatalogueResult<QStringList> distinct(const QString& column);
    QString failure(const QString& action, const QString& detail) const;
    bool begin(QString* error);

    CatalogueUrl url_;
    QString connectionName_;
    QSqlDatabase db_;
};
