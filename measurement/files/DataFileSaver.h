// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/SaveOutcome.h"
#include "measurement/files/Table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Writes the three data files of a measurement: B + " Current-voltage-sweep.csv"
// in D/I-V, B + " Sheet-resistance.csv" in D, B + " Settings.csv" in
// D/Settings. When any of the three exists, all three take the smallest
// counter " (i)", i >= 2, free for all three. Each name is taken only if no
// file has it at that moment, so saves running at once never replace each
// other's files: a save that finds a name taken moves to the next counter.
// All three files are written or none: each goes to a temporary file first,
// every write checked, and the temporaries are moved to their names only when
// all three were written; no existing file is ever replaced. A failure is
// warned with the folder and the system's reason.
//
// With a document, a fourth file B + " Run.json" goes into D beside the
// sheet-resistance file, with the same counter, written and claimed with the
// other three (all four or none). Its bytes are made once the names are
// chosen, from the paths of all four files.
class DataFileSaver {
public:
    // The fourth file's bytes from the paths of the four files: sweep, sheet
    // resistance, settings, the document itself.
    using Document = std::function<QByteArray(const QStringList& files)>;

    static SaveOutcome save(const QString& directory, const QString& baseName, const Table& iv,
                            const Table& results, const Table& settings,
                            const Document& document = {});

    // The first counter for base name B in D at which none of the three files
    // exists: 0 for the plain names, else 2, 3, ...
    static int chooseCounter(const QString& directory, const QString& baseName);
    // File name of one kind ("Current-voltage-sweep", "Sheet-resistance",
    // "Settings") with counter i (0 = none).
    static QString fileName(const QString& baseName, const QString& kind, int counter);
    // B + " Run.json", with " (i)" before ".json" for counter i > 0.
    static QString documentName(const QString& baseName, int counter);

    static constexpr char noDirectoryWarning[] = "No directory specified";
    static constexpr char noFileNameWarning[] = "No file name specified";
    static constexpr char noSuchDirectoryWarning[] = "Directory does not exist";
    static constexpr char foldersWarning[] = "Unable to create save data folders, saving cancelled";
};
