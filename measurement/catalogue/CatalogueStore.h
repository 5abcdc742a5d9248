// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/Catalogue.h"
#include "measurement/catalogue/FlushOutcome.h"
#include "measurement/catalogue/StoreOutcome.h"

#include <QString>
#include <memory>

// Puts each run into the lab catalogue; when that cannot be reached the run is
// kept in the station's local SQLite catalogue, marked pending, and sent by
// flushPending() once the lab catalogue answers again. A pending run keeps
// its document's UUID, and the lab catalogue stores a UUID once, so a run is
// never lost and never doubled, even when the program ends between writing
// it to the lab and clearing its mark here.
//
// When lab and local are the same address there is no queue: the local
// catalogue is the lab's. Use one store on one thread.
class CatalogueStore {
public:
    CatalogueStore(QString labUrl, QString localUrl);
    ~CatalogueStore();

    // Stores the run; after a run reached the lab catalogue, also sends the
    // runs waiting locally.
    StoreOutcome store(const RunDocument& document);

    // Sends the runs waiting in the local catalogue, oldest first (at start-up
    // and after each run).
    FlushOutcome flushPending();

    // The runs waiting locally; -1 when the local catalogue cannot be read.
    int pendingCount();

    bool queues() const { return labUrl_ != localUrl_; }
    QString labUrl() const { return labUrl_; }
    QString localUrl() const { return localUrl_; }

private:
    CatalogueResult<qint64> addToLab(const RunDocument& document);
    Catalogue* lab(QString* error);
    Catalogue* local(QString* error);

    QString labUrl_;
    QString localUrl_;
    std::unique_ptr<Catalogue> lab_;
    std::unique_ptr<Catalogue> local_;
};
