// SPDX-License-Identifier: MIT
#include "measurement/catalogue/CatalogueStore.h"

#include <QFileInfo>
#include <algorithm>

// Delivers runs to a lab catalogue and queues them in a local one while the lab cannot be reached.
// A run goes from store() through storeRun() to addToLab(); an unreachable lab sends it on to
// keepLocally(), which writes it with labDestination_ as its mark. flushPending() reads the marked
// runs back, sends each through the same addToLab() and then clears its mark. Both connections are
// opened on first use and held in lab_ and local_ without locking, so one thread must make all the
// calls.
CatalogueStore::CatalogueStore(QString labUrl, QString localUrl, int timeoutMs)
    : labUrl_(std::move(labUrl)), localUrl_(std::move(localUrl)), timeoutMs_(timeoutMs) {
    const auto url = CatalogueUrl::parse(labUrl_, nullptr);
    labDestination_ = url ? url->destination() : labUrl_;
}

CatalogueStore::~CatalogueStore() = default;

// Writes *error and *unreachable only when opening fails; with a connection already held they keep
// their old values. The store owns the returned catalogue, and the pointer dies with the next
// lab_.reset().
Catalogue* CatalogueStore::lab(QString* error, bool* unreachable) {
    if (!lab_) {
        auto opened = Catalogue::open(labUrl_, timeoutMs_);
        if (!opened.ok()) {
            *error = opened.error;
            *unreachable = opened.unreachable;
            return nullptr;
        }
        lab_ = std::move(*opened.value);
    }
    return lab_.get();
}

Catalogue* CatalogueStore::local(QString* error) {
    if (!local_) {
        auto opened = Catalogue::open(localUrl_, timeoutMs_);
        if (!opened.ok()) {
            *error = opened.error;
            return nullptr;
        }
        local_ = std::move(*opened.value);
    }
    return local_.get();
}

// A connection that has gone stale (the server restarted) fails once; the
// second attempt reconnects. A fault of the catalogue itself is not retried.
CatalogueResult<qint64> CatalogueStore::addToLab(const RunDocument& document) {
    QString error;
    bool unreachable = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Catalogue* catalogue = lab(&error, &unreachable)) {
            auto added = catalogue->add(document);
            if (added.ok())
                return added;
            error = added.error;
            unreachable = added.unreachable;
            // Dropping the connection makes the next lab() open a new one; otherwise the second
            // attempt would use the failed connection again.
            lab_.reset();
        }
        if (!unreachable)
            break;
    }
    return CatalogueResult<qint64>::failure(error, unreachable);
}

StoreOutcome CatalogueStore::store(const RunDocument& document) {
    StoreOutcome outcome = storeRun(document);
    // Only a run that got through shows that the lab answers, so a failed store does not make the
    // waiting runs try it as well. sentLine() looks at the sent count alone and gives an empty
    // message when it is 0.
    if (outcome.status == StoreOutcome::Status::Stored)
        outcome.message = sentLine(flushPending());
    return outcome;
}

QString CatalogueStore::sentLine(const FlushOutcome& flushed) {
    if (flushed.sent == 0)
        return {};
    return QStringLiteral("%1 earlier run(s) kept locally were sent to the lab catalogue.")
        .arg(flushed.sent);
}

StoreOutcome CatalogueStore::storeRun(const RunDocument& document) {
    StoreOutcome outcome;
    const auto added = addToLab(document);
    if (added.ok()) {
        outcome.status = StoreOutcome::Status::Stored;
        outcome.id = *added.value;
        return outcome;
    }
    // A run is queued only when there is a separate local catalogue and the failure was one of
    // reach. Any other error goes back to the caller with the status at its default.
    if (!queues() || !added.unreachable) {
        outcome.message = added.error;
        return outcome;
    }
    return keepLocally(document, QStringLiteral("The lab catalogue cannot be reached"),
                       added.error);
}

StoreOutcome CatalogueStore::keepLocally(const RunDocument& document, const QString& why,
                                         const QString& detail) {
    StoreOutcome outcome;
    QString error;
    Catalogue* catalogue = queues() ? local(&error) : nullptr;
    if (!queues())
        error = QStringLiteral("the lab catalogue is the local one");
    // The second argument, which addToLab() leaves out, records where the run waits to go;
    // waitsForThisLab() later compares against exactly this text.
    const auto kept = catalogue ? catalogue->add(document, labDestination_)
                                : CatalogueResult<qint64>::failure(error);
    if (!kept.ok()) {
        outcome.message = detail + QLatin1Char('\n') + kept.error;
        return outcome;
    }
    outcome.status = StoreOutcome::Status::KeptLocally;
    outcome.id = *kept.value;
    outcome.message = QStringLiteral("%1, so the run is kept in the local catalogue %2 and will be "
                                     "sent when the lab catalogue answers again. (%3)")
                          .arg(why, catalogue->url().display(), detail);
    return outcome;
}

// A run marked for another destination is refused whatever the flag says; one with an empty mark
// is accepted only when unaddressed is true.
bool CatalogueStore::waitsForThisLab(const StoredRun& run, bool unaddressed) const {
    return run.pendingFor == labDestination_ || (unaddressed && run.pendingFor.isEmpty());
}

FlushOutcome CatalogueStore::flushPending(bool unaddressed) {
    FlushOutcome outcome;
    if (!queues())
        return outcome;
    // Nothing can wait in a local catalogue that was never made.
    const auto url = CatalogueUrl::parse(localUrl_, nullptr);
    // The file test is skipped once local_ is open, because an in-memory database has no file to
    // find.
    if (url && url->engine == CatalogueUrl::Engine::Sqlite && !local_ &&
        !QFileInfo::exists(url->path))
        return outcome;
    QString error;
    Catalogue* catalogue = local(&error);
    const auto waiting =
        catalogue ? catalogue->pending() : CatalogueResult<std::vector<StoredRun>>::failure(error);
    if (!waiting.ok()) {
        // -1 tells a local catalogue that cannot be read from one with nothing waiting, which
        // gives 0.
        outcome.waiting = -1;
        outcome.message = waiting.error;
        return outcome;
    }
    // The pointers lead into the vector held by waiting, which must therefore outlive the sending
    // loop.
    std::vector<const StoredRun*> forThisLab;
    for (const StoredRun& run : *waiting.value)
        if (waitsForThisLab(run, unaddressed))
            forThisLab.push_back(&run);
    outcome.waiting = static_cast<int>(forThisLab.size());
    for (const StoredRun* each : forThisLab) {
        const StoredRun& run = *each;
        const auto sent = addToLab(run.document);
        // The first failure ends the flush. With 5 runs waiting and the third failing, sent is 2,
        // waiting is 3 and the message speaks of 3.
        if (!sent.ok()) {
            outcome.message = QStringLiteral("%1 run(s) kept locally could not be sent yet: %2")
                                  .arg(outcome.waiting)
                                  .arg(sent.error);
            return outcome;
        }
        // Were the program to end here, the next flush sends the run again
        // and the lab catalogue, knowing its UUID, keeps the one it has.
        const auto marked = catalogue->markSent(run.document.uuid);
        // The lab has this run by now, but without a cleared mark it is still counted as waiting
        // and not as sent.
        if (!marked.ok()) {
            outcome.message = marked.error;
            return outcome;
        }
        ++outcome.sent;
        --outcome.waiting;
    }
    return outcome;
}

// Counts with unaddressed false, so runs kept without a destination are left out although an
// explicit sync would send them.
int CatalogueStore::pendingCount() {
    QString error;
    Catalogue* catalogue = local(&error);
    if (!catalogue)
        return -1;
    const auto waiting = catalogue->pending();
    if (!waiting.ok())
        return -1;
    return static_cast<int>(
        std::count_if(waiting.value->begin(), waiting.value->end(),
                      [this](const StoredRun& run) { return waitsForThisLab(run, false); }));
}
