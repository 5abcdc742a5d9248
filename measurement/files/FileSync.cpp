// SPDX-License-Identifier: MIT
#include "measurement/files/FileSync.h"

#include <QFile>
#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

// Syncs through the file's native handle, so anything still in QFile's own buffer must be flushed
// before the call.
int FileSync::toDisk(QFile& file) {
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0 ? 0 : errno;
#else
    if (::fsync(file.handle()) == 0 || errno == EINVAL || errno == ENOTSUP)
        return 0;
    return errno;
#endif
}
