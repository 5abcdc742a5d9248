// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>

class QLockFile;

// One program at a time on a map file: a lock file beside it ("FILE.lock",
// QLockFile), held while the returned object lives. A lock whose holder is
// gone (a crash, kill -9) is taken over; one whose holder still runs never
// goes stale, however long its map takes.
class MapFileLock {
public:
    // The lock, or nullptr with `error` set: "The map FILE is in use by
    // another program (process PID on HOST)" (`busy` then set, where given),
    // or why no lock could be made.
    static std::unique_ptr<QLockFile> acquire(const QString& mapFile, QString& error,
                                              bool* busy = nullptr);
};
