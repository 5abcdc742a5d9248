// SPDX-License-Identifier: MIT
#include "tests/support/MountedFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#ifndef _WIN32
#include <sys/mount.h>
#endif

namespace fpp::test {
namespace {

#ifdef _WIN32
// Mounts a tmpfs or a read-only view of a folder on a temporary folder, and ties the mount to the
// object's lifetime. The factories build the object first and mount on its path; a refusal gives
// null and a reason. On Windows both factories refuse at once.
const QString noMounts = QStringLiteral("Windows mounts no file system on a folder");
#else

// Reads errno, so call it straight after the failed mount.
QString reason(const char* what) {
    return QStringLiteral("%1 refused: %2")
        .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

#endif

} // namespace

MountedFolder::MountedFolder() : mountPoint_(std::make_unique<QTemporaryDir>()) {}

#ifdef _WIN32
MountedFolder::~MountedFolder() = default;

std::unique_ptr<MountedFolder> MountedFolder::tmpfs(long long, QString& whyNot) {
    whyNot = noMounts;
    return nullptr;
}

std::unique_ptr<MountedFolder> MountedFolder::readOnlyView(const QString&, QString& whyNot) {
    whyNot = noMounts;
    return nullptr;
}
#else
// Runs before mountPoint_ deletes its folder: with a bind mount still in place, that deletion
// would reach into the source. MNT_DETACH works even while files there are open.
MountedFolder::~MountedFolder() {
    ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

std::unique_ptr<MountedFolder> MountedFolder::tmpfs(long long bytes, QString& whyNot) {
    std::unique_ptr<MountedFolder> folder(new MountedFolder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder->path()).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        whyNot = reason("mounting a tmpfs");
        folder->mountPoint_.reset(); // nothing to unmount
        return nullptr;
    }
    return folder;
}

std::unique_ptr<MountedFolder> MountedFolder::readOnlyView(const QString& source, QString& whyNot) {
    std::unique_ptr<MountedFolder> folder(new MountedFolder);
    const QByteArray target = QFile::encodeName(folder->path());
    if (::mount(QFile::encodeName(source).constData(), target.constData(), nullptr, MS_BIND,
                nullptr) != 0) {
        whyNot = reason("a bind mount");
        return nullptr;
    }
    // Linux ignores MS_RDONLY on the first bind, so a second call sets it, for this view only; the
    // source stays writable.
    if (::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
        0) {
        whyNot = reason("remounting read-only");
        return nullptr; // the destructor unmounts the writable view
    }
    return folder;
}
#endif

QString MountedFolder::path() const {
    return mountPoint_ ? mountPoint_->path() : QString();
}

bool MountedFolder::fill() const {
    QFile filler(path() + QStringLiteral("/filler"));
    // Unbuffered, so that a full file system shows in the write itself and not at a later flush.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(64 * 1024, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last partial block may still have found room: write single bytes
    // until nothing more fits.
    while (filler.write("x", 1) == 1) {
    }
    return filler.error() != QFileDevice::NoError;
}

} // namespace fpp::test
