// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/MeasurementOptionFields.h"
#include "measurement/files/MeasurementOptions.h"
#include "measurement/files/Table.h"

#include <QString>
#include <QStringList>
#include <optional>

// The measurement options of a settings profile. A profile's own rows are read
// by position (older versions take the directory from the last row of a file
// of exactly 13 or 12 rows), so the options never go among them: they live in
// a file of their own beside it, "Options/NAME.csv" in the profile's folder,
// one "key,value" row per option not at its default. A profile whose options
// are all at their default has no such file, and older versions never see one.
namespace MeasurementOptionRows {

// The rows for the options not at their default, in the fields' order.
Table rows(const MeasurementOptions& options);

// Sets the field from text ("exact", "1", "2.5", "" for no temperature);
// on a bad value returns what it must be ("a number from 0.01 to 100 %"),
// leaving options as they were.
std::optional<QString> apply(const MeasurementOptionFields::Field& field, const QString& text,
                             MeasurementOptions& options);

// The options file of the profile at profilePath: folder/Options/NAME.csv.
QString companionPath(const QString& profilePath);

struct Read {
    MeasurementOptions options;
    // One line per bad row ("Reverse Limit (%): must be a number from 0.01 to
    // 100 %"); its option keeps its default. Unknown keys (a newer version's)
    // are skipped without a word.
    QStringList problems;
};
// The options kept beside profilePath; defaults when there is no such file.
Read read(const QString& profilePath);

// Writes the options beside profilePath, or removes the file when every
// option is at its default. (true, "") or (false, the reason).
std::pair<bool, QString> write(const QString& profilePath, const MeasurementOptions& options);

} // namespace MeasurementOptionRows
