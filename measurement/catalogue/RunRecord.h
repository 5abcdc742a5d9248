// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunDocument.h"
#include "measurement/catalogue/StoreOutcome.h"
#include "measurement/files/SaveOutcome.h"

#include <QStringList>
#include <optional>

// What became of one run's records: its document, its files when it was
// saved, and its place in the catalogue, with what to tell the user.
struct RunRecord {
    RunDocument document; // files: the four paths written, empty when not saved
    // Set when the run was to be saved: its warning and "Saved to:" lines
    // are those of the data files (savedToLines(), dataSavedLine).
    std::optional<SaveOutcome> saved;
    StoreOutcome stored;
    // About the catalogue: warnings (kept locally, not stored) that leave the
    // run's outcome as it was, and plain lines (earlier runs sent).
    QStringList catalogueWarnings;
    QStringList catalogueLines;
};
