// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

// Where a measurement's data files will go: checked before a run, so that a
// folder or sample name that cannot take the files is found before the
// instrument is touched, not after a whole measurement.
class SaveTarget {
public:
    // The warning that stops saving under baseName into directory, or nullopt
    // when the files can be written there. Checks, in order: a folder and a
    // name are given; the name stays inside the folder (no path separator, not
    // "." or ".."); the name keeps the Windows name rules on every system (no
    // control character, device name or over-long name; it starts the file
    // names, so a trailing dot or space stays;
    // the nine forbidden characters are refused with the file names below);
    // the folder is absolute (on Windows "\data" is, on the current drive), its
    // names keep the rules (on Windows), it exists and is a folder; the file
    // names, with the counter the save would take, fit a name and their paths
    // (and the temporaries beside them) the path limit; the file names pass the
    // path checks; the folder and its "I-V" and "Settings" folders, where they
    // exist, are folders a file can be created in (tried by creating and
    // removing one, so root, ACLs and read-only file systems are judged as
    // the save will be).
    static std::optional<QString> problem(const QString& directory, const QString& baseName);

    // The file-name parts of problem() for another name in a folder that
    // problem() already passed (the many sites of a map): the name, and the
    // file names and paths it makes there.
    static std::optional<QString> fileNamesProblem(const QString& directory,
                                                   const QString& baseName);

    // The sample-name part of problem(): nullopt when the name is usable.
    static std::optional<QString> nameProblem(const QString& baseName);
};
