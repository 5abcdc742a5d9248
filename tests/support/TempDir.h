// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>

class QTemporaryDir;

namespace fpp::test {

// A fresh folder under the system's temporary directory, deleted with all its
// contents when the object goes. Throws std::runtime_error if it cannot be made.
class TempDir {
public:
    TempDir();
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    QString path() const;
    // path() + "/" + name; the file itself is not created.
    QString filePath(const QString& name) const;
    // Writes contents to filePath(name), creating sub-folders, and returns the path.
    QString writeFile(const QString& name, const QByteArray& contents) const;
    // Makes nested folders of ASCII names under path() until the innermost's
    // absolute path, in native separators, has `length` characters (bytes),
    // and returns it; throws when path() is longer already.
    QString folderOfLength(int length) const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

} // namespace fpp::test
