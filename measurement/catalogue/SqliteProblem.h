// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What SQLite's own message says about a catalogue file, in words that name
// the fault and what to do: a file that is no database, a damaged one, one
// another program holds locked, a full disk, a file that cannot be written.
// These are faults of the file itself; none is mended by waiting for it.
namespace SqliteProblem {

// sqliteText: the driver's message; waitedMs: the busy time-out it waited.
QString explain(const QString& sqliteText, int waitedMs);

// SQLite gave up on a lock another connection holds.
bool isLocked(const QString& sqliteText);

} // namespace SqliteProblem
