// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Result of saving the three data files of one measurement.
struct SaveOutcome {
    bool saved = false;
    QString warning;        // the warning to show when not saved
    QString errorReport;    // details for the standard error stream, if any
    QString savedDirectory; // the directory D when saved
    QStringList files;      // the three paths written: sweep, sheet resistance, settings

    // "Saved to: " and each written file, one line each, in native form.
    QStringList savedToLines() const;

    static constexpr char dataSavedLine[] = "Data saved";
};
