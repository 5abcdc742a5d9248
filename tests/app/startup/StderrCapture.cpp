// SPDX-License-Identifier: MIT
#include "StderrCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#if defined(_WIN32)
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

namespace {

#if defined(_WIN32)
// A file of this process's own, removed once closed (an open file cannot be
// unlinked there).
int temporaryFile() {
    static int count = 0;
    const QString name = QStringLiteral("stderr-capture-%1-%2").arg(getpid()).arg(++count);
    const QByteArray path =
        QFile::encodeName(QDir::toNativeSeparators(QDir(QDir::tempPath()).filePath(name)));
    return _open(path.constData(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY,
                 _S_IREAD | _S_IWRITE);
}

// pread() for Windows: reads at `offset`, then puts the file position back
// at the end, where the captured stream goes on writing.
long readAt(int file, char* buffer, unsigned size, long offset) {
    if (lseek(file, offset, SEEK_SET) < 0)
        return -1;
    const long n = read(file, buffer, size);
    lseek(file, 0, SEEK_END);
    return n;
}
#else
int temporaryFile() {
    char name[] = "/tmp/stderr-capture-XXXXXX";
    const int file = mkstemp(name);
    unlink(name);
    return file;
}

long readAt(int file, char* buffer, unsigned size, long offset) {
    return long(pread(file, buffer, size, off_t(offset)));
}
#endif

} // namespace

StderrCapture::StderrCapture() {
    file_ = temporaryFile();
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(file_, STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(file_);
}

QByteArray StderrCapture::text() const {
    std::fflush(stderr);
    QByteArray out;
    char buffer[4096];
    for (long at = 0;;) {
        const long n = readAt(file_, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        out.append(buffer, int(n));
        at += n;
    }
    return out;
}
