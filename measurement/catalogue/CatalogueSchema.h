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
//   3  runs gains the listing's columns (map_name, mean_ohm_sq,
//      deviation_ohm_sq, n), filled from the documents, which are stored
//      compact from then on; an index on map_name and, on PostgreSQL, one
//      on (start_ms, id) for the newest runs
//   4  runs gains pending_for: the catalogue a run kept locally waits for
//      (empty for runs kept before; they wait for an explicit sync)
namespace CatalogueSchema {

inline constexpr int currentVersion = 4;

// The first version with the listing's columns: an older catalogue read as
// it is gives its listing from the documents.
inline constexpr int summaryVersion = 3;
// The first version that records where a kept run waits to go.
inline constexpr int pendingForVersion = 4;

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
