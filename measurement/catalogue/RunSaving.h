// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Where a completed run's files go: the save folder D (absolute) and the
// sample name B the files are named after.
struct RunSaving {
    QString directory;
    QString baseName;
};
