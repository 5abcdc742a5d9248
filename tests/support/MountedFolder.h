// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>

class QTemporaryDir;

namespace fpp::test {

// A file system mounted on a fresh folder for the lifetime of the object,
// unmounted when it goes. Mounting needs the right to mount (root in most
// set-ups; never on Windows); where it is refused, the factories return null
// and say why.
class MountedFolder {
public:
    // A tmpfs of `bytes` bytes (rounded up to whole pages by the kernel).
    static std::unique_ptr<MountedFolder> tmpfs(long long bytes, QString& whyNot);
    // `source` (a folder) seen read-only: every write under path() fails with
    // "Read-only file system", for root as for anyone.
    static std::unique_ptr<MountedFolder> readOnlyView(const QString& source, QString& whyNot);

    ~MountedFolder();
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    QString path() const;
    // Writes a filler file until the file system refuses more; true when it did.
    bool fill() const;

private:
    MountedFolder();
    std::unique_ptr<QTemporaryDir> mountPoint_;
};

} // namespace fpp::test
