// SPDX-License-Identifier: MIT
#include "measurement/catalogue/CatalogueStore.h"

#include <QFileInfo>

// Routes each run to the lab catalogue or, failing that, to the local queue. Both catalogues open
// on first use, so constructing a store touches neither. store() tries the lab through addToLab();
// success also triggers flushPending(), and failure writes a pending copy locally. flushPending()
// sends through addToLab() as well, not through store(), so the two do not call each other in a
// circle.
CatalogueStore::CatalogueStore(QString labUrl, QString localUrl)
    : labUrl_(std::move(labUrl)), localUrl_(std::move(localUrl)) {}

CatalogueStore::~CatalogueStore() = default;

// The store keeps ownership; the pointer is good only until addToLab() resets lab_. A failed open
// is not remembered, so the next call tries again.
Catalogue* CatalogueStore::lab(QString* error) {
    if (!lab_) {
        auto opened = Catalogue::open(labUrl_);
        if (!opened.ok()) {
            *error = opened.error;
            return nullptr;
        }
        lab_ = std::move(*opened.value);
    }
    return lab_.get();
}

// Opening creates the local catalogue when there is none, which is why flushPending() looks for
// the file before calling this.
Catalogue* CatalogueStore::local(QString* error) {
    if (!local_) {
        auto opened = Catalogue::open(localUrl_);
        if (!opened.ok()) {
            *error = opened.error;
            return nullptr;
        }
        local_ = std::move(*opened.value);
    }
    return local_.get();
}

// A connection that has gone stale (the server restarted) fails once; the
// second attempt reconnects.
CatalogueResult<qint64> CatalogueStore::addToLab(const RunDocument& document) {
    QString error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Catalogue* catalogue = lab(&error)) {
            auto added = catalogue->add(document);
            if (added.ok())
                return added;
            error = added.error;
            // Dropped after the second failure as well, so the next call starts with a new
            // connection.
            lab_.reset();
        }
    }
    return CatalogueResult<qint64>::failure(error);
}

StoreOutcome CatalogueStore::store(const RunDocument& document) {
    StoreOutcome outcome;
    const auto added = addToLab(document);
    if (added.ok()) {
        outcome.status = StoreOutcome::Status::Stored;
        outcome.id = *added.value;
        // The flush does not affect this run's result: only a count of sent runs reaches the
        // message, and a flush that fails is not mentioned.
        if (queues()) {
            const FlushOutcome flushed = flushPending();
            if (flushed.sent > 0)
                outcome.message =
                    QStringLiteral("%1 earlier run(s) kept locally were sent to the lab catalogue.")
                        .arg(flushed.sent);
        }
        return outcome;
    }
    // With one address for both there is no second place to keep the run, so the lab's error is
    // the answer.
    if (!queues()) {
        outcome.message = added.error;
        return outcome;
    }
    QString error;
    Catalogue* catalogue = local(&error);
    const auto kept =
        catalogue ? catalogue->add(document, true) : CatalogueResult<qint64>::failure(error);
    if (!kept.ok()) {
        // Neither catalogue took the run, so both reasons are given, the lab's first.
        outcome.message = added.error + QLatin1Char('\n') + kept.error;
        return outcome;
    }
    outcome.status = StoreOutcome::Status::KeptLocally;
    outcome.id = *kept.value;
    outcome.message =
        QStringLiteral("The lab catalogue cannot be reached, so the run is kept in the local "
                       "catalogue %1 and will be sent when the lab catalogue answers again. (%2)")
            .arg(catalogue->url().display(), added.error);
    return outcome;
}

FlushOutcome CatalogueStore::flushPending() {
    FlushOutcome outcome;
    if (!queues())
        return outcome;
    // Nothing can wait in a local catalogue that was never made.
    const auto url = CatalogueUrl::parse(localUrl_, nullptr);
    if (url && url->engine == CatalogueUrl::Engine::Sqlite && !local_ &&
        !QFileInfo::exists(url->path))
        return outcome;
    QString error;
    Catalogue* catalogue = local(&error);
    const auto waiting =
        catalogue ? catalogue->pending() : CatalogueResult<std::vector<StoredRun>>::failure(error);
    if (!waiting.ok()) {
        // -1 tells the caller that the number is unknown, as opposed to 0 for nothing waiting.
        outcome.waiting = -1;
        outcome.message = waiting.error;
        return outcome;
    }
    outcome.waiting = static_cast<int>(waiting.value->size());
    for (const StoredRun& run : *waiting.value) {
        const auto sent = addToLab(run.document);
        // Stops at the first failure, since the runs after it would meet the same lab. With 3
        // waiting and the second failing, sent is 1 and waiting is 2; those two stay pending for
        // the next flush.
        if (!sent.ok()) {
            outcome.message = QStringLiteral("%1 run(s) kept locally could not be sent yet: %2")
                                  .arg(outcome.waiting)
                                  .arg(sent.error);
            return outcome;
        }
        // Were the program to end here, the next flush sends the run again
        // and the lab catalogue, knowing its UUID, keeps the one it has.
        const auto marked = catalogue->markSent(run.document.uuid);
        if (!marked.ok()) {
            outcome.message = marked.error;
            return outcome;
        }
        ++outcome.sent;
        --outcome.waiting;
    }
    return outcome;
}

// Counts by loading the pending runs, so a single unreadable document also gives -1.
int CatalogueStore::pendingCount() {
    QString error;
    Catalogue* catalogue = local(&error);
    if (!catalogue)
        return -1;
    const auto waiting = catalogue->pending();
    return waiting.ok() ? static_cast<int>(waiting.value->size()) : -1;
}
