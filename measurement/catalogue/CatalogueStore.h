// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/Catalogue.h"
#include "measurement/catalogue/FlushOutcome.h"
#include "measurement/catalogue/StoreOutcome.h"

#include <QString>
#include <memory>

// Puts each run into the lab catalogue; when that cannot be reached the run is
// kept in the station's local SQLite catalogue, marked pending for that lab
// catalogue (its destination), and sent by flushPending() of a store for the
// same lab catalogue once it answers again: never to another catalogue. A
// pending run keeps its document's UUID, and the lab catalogue stores a UUID
// once, so a run is never lost and never doubled, even when the program ends
// between writing it to the lab and clearing its mark here.
//
// Only an unreachable lab catalogue (a server away, a share not mounted)
// keeps runs locally: an SQLite file that is damaged, no database, of a newer
// schema, a folder or locked is a fault of that file, told as such, and the
// run is not queued for it.
//
// When lab and local are the same address there is no queue: the local
// catalogue is the lab's. Use one store on one thread.
class CatalogueStore {
public:
    // timeoutMs: how long one statement may wait (Catalogue::open).
    CatalogueStore(QString labUrl, QString localUrl, int timeoutMs = Catalogue::defaultTimeoutMs);
    ~CatalogueStore();

    // Stores the run; after a run reached the lab catalogue, also sends the
    // runs waiting locally.
    StoreOutcome store(const RunDocument& document);
    // store() in two steps: the run alone, then flushPending() and its line.
    StoreOutcome storeRun(const RunDocument& document);
    static QString sentLine(const FlushOutcome& flushed);
    // Keeps the run in the local catalogue for this lab catalogue without
    // trying the lab: why and detail say what kept it from there.
    StoreOutcome keepLocally(const RunDocument& document, const QString& why,
                             const QString& detail);

    // Sends the runs waiting in the local catalogue for this lab catalogue,
    // oldest first (at start-up and after each run). unaddressed: also those
    // kept before their destination was recorded (an explicit sync to this
    // lab catalogue).
    FlushOutcome flushPending(bool unaddressed = false);

    // The runs waiting locally for this lab catalogue; -1 when the local
    // catalogue cannot be read.
    int pendingCount();

    bool queues() const { return labUrl_ != localUrl_; }
    // The lab catalogue as the runs kept for it name it.
    QString labDestination() const { return labDestination_; }
    QString labUrl() const { return labUrl_; }
    QString localUrl() const { return localUrl_; }

private:
    CatalogueResult<qint64> addToLab(const RunDocument& document);
    bool waitsForThisLab(const StoredRun& run, bool unaddressed) const;
    Catalogue* lab(QString* error, bool* unreachable);
    Catalogue* local(QString* error);

    QString labUrl_;
    QString localUrl_;
    QString labDestination_;
    int timeoutMs_;
    std::unique_ptr<Catalogue> lab_;
    std::unique_ptr<Catalogue> local_;
};
