// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/StoredRun.h"
#include "measurement/files/Table.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The forms fpp-catalogue prints runs in.
namespace RunTable {

// Aligned text columns: id, time, sample, operator, Rs ± deviation, n, outcome.
QString text(const std::vector<StoredRun>& runs);
// The runs waiting to be sent: id, time, sample, operator and the catalogue
// each waits for.
QString pendingText(const std::vector<StoredRun>& runs);
// "950.7 ± 9.375 Ω/sq"; "-" for a value that is not a number.
QString sheetResistance(const RunDocument::Results& results);
// A JSON array of the run documents.
QByteArray json(const std::vector<StoredRun>& runs);
// A header row and one row per run for spreadsheets; NaN as an empty cell.
Table csv(const std::vector<StoredRun>& runs);

} // namespace RunTable
