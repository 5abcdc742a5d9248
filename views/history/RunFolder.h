// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The folder a run's files were saved into: the one that holds its
// sheet-resistance file and its Run.json ("B Sheet-resistance.csv" or, when
// the name was taken, "B Sheet-resistance (2).csv"), not its I-V or Settings
// subfolder. Empty when the run saved no files.
class RunFolder {
public:
    static QString of(const QStringList& files);
};
