// SPDX-License-Identifier: MIT
#include "measurement/files/StagedFile.h"

#include "measurement/files/FileSync.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Unique among the threads of this process by the sequence number and
// among processes by the process id (a forked child shares the parent's
// random state, so randomness alone does not separate them); the random
// part keeps names of a crashed earlier process with the same id apart.
QString randomTemporary(const QString& folder) {
    static std::atomic<quint64> sequence{0};
    return folder + QStringLiteral("/.fpp-save-%1-%2-%3.tmp")
                        .arg(QCoreApplication::applicationPid())
                        .arg(++sequence)
                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// 0 when from was moved to to; EEXIST when to exists and was left alone.
int moveNoReplace(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD code = GetLastError();
    return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? EEXIST : EIO;
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot refuse to replace in one step: the name is first
    // taken by creating it exclusively, then the temporary goes over that
    // empty file of our own.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    if (::rename(source.constData(), target.constData()) == 0)
        return 0;
    const int failure = errno;
    ::unlink(target.constData());
    return failure;
#endif
}

// A write the system cut short (a size limit, the last free block) is
// repeated for the rest, so that the system says why it stopped.
bool writeWhole(QFile& file, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return file.flush();
}

} // namespace

StagedFile::~StagedFile() {
    if (!temporary_.isEmpty() && claimed_.isEmpty())
        QFile::remove(temporary_);
}

bool StagedFile::write(const QString& folder, const QByteArray& bytes) {
    folder_ = folder;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = randomTemporary(folder);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            temporary_ = path;
            return fill(file, bytes);
        }
        if (!QFileInfo::exists(path)) {
            error_ = file.errorString();
            return false;
        }
    }
    error_ = QStringLiteral("no free name for a temporary file");
    return false;
}

bool StagedFile::fill(QFile& file, const QByteArray& bytes) {
    bool ok = writeWhole(file, bytes);
    if (!ok) {
        error_ = file.errorString();
    } else if (const int failure = FileSync::toDisk(file)) {
        error_ = qt_error_string(failure);
        ok = false;
    }
    file.close();
    if (ok && file.error() != QFileDevice::NoError) {
        error_ = file.errorString();
        ok = false;
    }
    if (!ok) {
        QFile::remove(temporary_);
        temporary_.clear();
    }
    return ok;
}

StagedFile::Claim StagedFile::claim(const QString& path) {
    const int failure = moveNoReplace(temporary_, path);
    if (failure == 0) {
        claimed_ = path;
        return Claim::Done;
    }
    if (failure == EEXIST)
        return Claim::Taken;
    error_ = qt_error_string(failure);
    return Claim::Failed;
}

bool StagedFile::release() {
    if (claimed_.isEmpty())
        return true;
    const int failure = moveNoReplace(claimed_, temporary_);
    if (failure != 0) {
        error_ = qt_error_string(failure);
        return false;
    }
    claimed_.clear();
    return true;
}
