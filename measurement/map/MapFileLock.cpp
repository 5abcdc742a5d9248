// SPDX-License-Identifier: MIT
#include "measurement/map/MapFileLock.h"

#include <QLockFile>

// Tries once, without waiting, to lock the file beside the map; the caller owns the returned lock
// and keeps the map until that object is destroyed. On success neither error nor busy is written,
// so a caller that reads busy has to give it a value first.
std::unique_ptr<QLockFile> MapFileLock::acquire(const QString& mapFile, QString& error,
                                                bool* busy) {
    auto lock = std::make_unique<QLockFile>(mapFile + QStringLiteral(".lock"));
    // 0: never stale by age, only when its holder is gone.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    qint64 pid = 0;
    QString host, application;
    // Both are needed for the message about another program: the lock was refused because somebody
    // holds it, and the holder's details could be read.
    const bool held =
        lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &application);
    if (busy)
        *busy = held;
    if (held)
        error = QStringLiteral("The map %1 is in use by another program (process %2 on %3)")
                    .arg(mapFile)
                    .arg(pid)
                    .arg(host);
    else
        error = QStringLiteral("Could not lock the map %1 (%1.lock): check that its folder exists "
                               "and can be written")
                    .arg(mapFile);
    return nullptr;
}
