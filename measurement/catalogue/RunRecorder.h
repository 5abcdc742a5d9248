// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/RunResult.h"
#include "measurement/catalogue/CatalogueStore.h"
#include "measurement/catalogue/RunDocumentBuilder.h"
#include "measurement/catalogue/RunRecord.h"
#include "measurement/catalogue/RunSaving.h"

#include <QString>
#include <atomic>
#include <optional>

// Records every run the same way for both front ends: the run document of
// the engine's result, the data files with "NAME Run.json" beside them when
// a completed run is saved, and the document in the catalogue (the lab's, or
// the station's local one while the lab's cannot be reached). Use one
// recorder on one thread, the thread that handles the run's results.
class RunRecorder {
public:
    // catalogueUrl: where runs go; localUrl: the station's own catalogue that
    // keeps them while catalogueUrl cannot be reached.
    RunRecorder(const QString& catalogueUrl, const QString& localUrl);

    // The catalogue a front end uses: `chosen` (an option, a settings field)
    // when given, else FPP_CATALOGUE, else the default SQLite file in the
    // profile folder.
    static QString catalogueUrl(const QString& chosen, const QString& profileFolder);

    // Saves a completed run when `saving` is given, then stores its document.
    RunRecord record(const RunResult& result, const RunContext& context,
                     const std::optional<RunSaving>& saving);

    // The three data files and the document beside them, all four or none;
    // document.files becomes the four paths when saved, else stays empty.
    static SaveOutcome save(const RunResult& result, RunDocument& document,
                            const RunSaving& saving);
    // Stores the document, filling the record's catalogue fields. With
    // `stop`, the wait for the lab catalogue ends when it becomes true and
    // the run is kept locally (InterruptibleStore).
    void catalogue(RunRecord& record, const std::atomic<bool>* stop = nullptr);

    // Sends the runs kept locally (at start-up; record() sends them after
    // each run that reached the lab catalogue).
    FlushOutcome flushPending() { return store_.flushPending(); }

private:
    CatalogueStore store_;
};
