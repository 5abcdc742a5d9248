// SPDX-License-Identifier: MIT
#include "measurement/catalogue/InterruptibleStore.h"

#include "measurement/catalogue/CatalogueStore.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// What the store thread found, handed over under the mutex.
struct Shared {
    // Guards run and sentLine, which the store thread fills in that order and the caller reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<StoreOutcome> run; // the run's own outcome
    std::optional<QString> sentLine; // then the earlier runs sent
};

std::atomic<int> running{0};

// How often a wait looks at the stop flag, which a signal handler sets and
// so cannot notify a condition variable.
constexpr auto stopCheckPeriod = std::chrono::milliseconds(20);

// Waits until ready() or stop; true when ready.
template <typename Ready>
bool waitUntil(Shared& shared, std::unique_lock<std::mutex>& lock, const std::atomic<bool>& stop,
               Ready ready) {
    // ready() is tested before stop, so a result already there wins over a stop request.
    // wait_for() gives up the lock while it sleeps, which lets the store thread write its result.
    while (!ready()) {
        if (stop.load())
            return false;
        shared.changed.wait_for(lock, stopCheckPeriod);
    }
    return true;
}

// Makes its own CatalogueStore because a store belongs to one thread. The run's outcome is handed
// over before the flush, so the caller has it even if sending earlier runs takes long.
void storeOnItsThread(const std::shared_ptr<Shared>& shared, const QString& labUrl,
                      const QString& localUrl, const RunDocument& document) {
    CatalogueStore store(labUrl, localUrl);
    const StoreOutcome outcome = store.storeRun(document);
    {
        std::lock_guard lock(shared->mutex);
        shared->run = outcome;
    }
    shared->changed.notify_all();
    const QString line = outcome.status == StoreOutcome::Status::Stored && store.queues()
                             ? CatalogueStore::sentLine(store.flushPending())
                             : QString();
    {
        std::lock_guard lock(shared->mutex);
        // Set even when the line is empty, since the caller waits for a value and not for text.
        shared->sentLine = line;
    }
    shared->changed.notify_all();
}

} // namespace

StoreOutcome InterruptibleStore::store(const QString& labUrl, const QString& localUrl,
                                       const RunDocument& document, const std::atomic<bool>& stop) {
    // Shared ownership and the lambda's copies let the detached thread go on after this call has
    // returned.
    auto shared = std::make_shared<Shared>();
    ++running;
    std::thread([shared, labUrl, localUrl, document] {
        storeOnItsThread(shared, labUrl, localUrl, document);
        --running;
    }).detach();

    std::unique_lock lock(shared->mutex);
    if (!waitUntil(*shared, lock, stop, [&] { return shared->run.has_value(); })) {
        // The store thread can hand over its result while the run is written locally through a
        // separate store.
        lock.unlock();
        return CatalogueStore(labUrl, localUrl)
            .keepLocally(
                document,
                QStringLiteral("The wait for the lab catalogue was ended by a stop request"),
                QStringLiteral("should the lab catalogue take the run still, it keeps "
                               "one copy when the run is sent again"));
    }
    // From here a stop costs only the line about earlier runs; the run's own outcome is returned
    // either way.
    StoreOutcome outcome = *shared->run;
    if (waitUntil(*shared, lock, stop, [&] { return shared->sentLine.has_value(); }) &&
        outcome.status == StoreOutcome::Status::Stored)
        outcome.message = *shared->sentLine;
    return outcome;
}

// Counts threads still at work, whether or not their caller has stopped waiting.
bool InterruptibleStore::leftBehind() {
    return running.load() > 0;
}
