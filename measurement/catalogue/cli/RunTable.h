// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunSummary.h"
#include "measurement/catalogue/StoredRun.h"
#include "measurement/files/Table.h"

#include <QString>
#include <vector>

// The forms fpp-catalogue prints runs in.
namespace RunTable {

// Aligned text columns: id, time, sample, operator, Rs ± deviation, n, outcome.
QString text(const std::vector<RunSummary>& runs);
// The runs waiting to be sent: id, time, sample, operator and the catalogue
// each waits for.
QString pendingText(const std::vector<StoredRun>& runs);
// Text from a run (names, notes) fit for a terminal: control characters and
// the marks that reorder text shown as escapes ("\n", "\x1b", "\u202e"),
// so a name cannot move the cursor, clear the screen or hide another.
QString printable(const QString& text);
// "950.7 ± 9.375 Ω/sq"; "-" for a value that is not a number.
QString sheetResistance(const RunDocument::Results& results);
// The CSV columns' names, and one run's row for spreadsheets: NaN as an
// empty cell, text that a spreadsheet would take for a formula behind an
// apostrophe.
Row csvHeader();
Row csvRow(const StoredRun& run);

} // namespace RunTable
