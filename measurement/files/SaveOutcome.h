// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Result of saving the data files of one measurement.
struct SaveOutcome {
    bool saved = false;
    QString warning;        // the warning to show when not saved
    QString errorReport;    // details for the standard error stream, if any
    QString savedDirectory; // the directory D when saved, with '/'
    // The paths written, with '/' on every system: sweep, sheet resistance,
    // settings, and the run document when there was one.
    QStringList files;

    // "Saved to: " and each written file, one line each, in native form.
    QStringList savedToLines() const;

    static constexpr char dataSavedLine[] = "Data saved";
};
