// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunDocument.h"
#include "measurement/catalogue/StoreOutcome.h"

#include <QString>
#include <atomic>

// Stores a run as CatalogueStore::store() does, but on a thread of its own
// with a store of its own, so that the caller's wait ends at a stop request
// (Ctrl-C, SIGTERM, SIGHUP): when `stop` becomes true before the lab
// catalogue took the run, the run is kept in the local catalogue at once.
// The thread is then left to end by itself (each of its statements bounded
// by the catalogue's time-out); should it take the run after all, the lab
// catalogue, knowing its UUID, stores it once when it is sent again.
class InterruptibleStore {
public:
    static StoreOutcome store(const QString& labUrl, const QString& localUrl,
                              const RunDocument& document, const std::atomic<bool>& stop);

    // A store thread left behind still runs: the program should end without
    // running its destructors under it (std::_Exit after flushing output).
    static bool leftBehind();
};
