// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/CatalogueUrl.h"

#include <QSqlDatabase>
#include <QString>

// The catalogue's tables and their versions. Version 1 is the first layout
// (the runs and the schema_version table); every later version is one step
// from the one before, applied in order inside the opener's transaction.
//
//   1  runs(id, uuid unique, start_time, start_ms, sample, operator, outcome,
//      document), schema_version(version, applied_at)
//   2  runs gains notes (filled from the documents) and pending; indexes on
//      sample, operator and start time
//   3  runs gains pending_for: the catalogue a run kept locally waits for
//      (empty for runs kept before; they wait for an explicit sync)
namespace CatalogueSchema {

inline constexpr int currentVersion = 3;

// The database's version: 0 for an empty database, -1 with *error for one
// that holds tables but no catalogue, or when it cannot be read.
int versionOf(QSqlDatabase& db, QString* error);

// The refusal of a catalogue whose schema version is newer than this
// program knows.
QString tooNew(const QString& where, int version);

// Brings the database from its version to `target` (at most currentVersion)
// inside one transaction that also serialises concurrent openers. A newer
// version than currentVersion is refused and left untouched. Empty on success.
QString migrate(QSqlDatabase& db, CatalogueUrl::Engine engine, const QString& where,
                int target = currentVersion);

} // namespace CatalogueSchema
