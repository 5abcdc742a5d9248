// SPDX-License-Identifier: MIT
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>

namespace fpp::test {

// Wraps a temporary folder that lives as long as the object, and builds files and deep folders
// inside it. Every path handed out lies under that folder and stops being valid once the object
// goes. Failures throw, so a test does not go on with a folder or file that was not made.
TempDir::TempDir() : dir_(std::make_unique<QTemporaryDir>()) {
    if (!dir_->isValid()) {
        throw std::runtime_error("TempDir: cannot create a temporary folder: " +
                                 dir_->errorString().toStdString());
    }
}

TempDir::~TempDir() = default;

QString TempDir::path() const {
    return dir_->path();
}

QString TempDir::filePath(const QString& name) const {
    return dir_->filePath(name);
}

QString TempDir::writeFile(const QString& name, const QByteArray& contents) const {
    const QString target = filePath(name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    // A short write counts as a failure too. The file is closed when the function returns, so the
    // caller can open it at once.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(contents) != contents.size()) {
        throw std::runtime_error("TempDir: cannot write " + target.toStdString());
    }
    return target;
}

QString TempDir::folderOfLength(int length) const {
    // Names well within a name's limit; the last one takes what is left.
    constexpr int longestName = 200;
    QString folder = QDir(path()).absolutePath();
    while (QDir::toNativeSeparators(folder).size() < length) {
        // The 1 is for the separator that goes before the new name.
        const int left = length - int(QDir::toNativeSeparators(folder).size()) - 1;
        if (left < 1)
            throw std::runtime_error("TempDir: no room for a folder name of one character");
        // Never a single character left over for the next round.
        const int name = left > longestName ? std::min(longestName, left - 2) : left;
        folder += QLatin1Char('/') + QString(name, QLatin1Char('d'));
        if (!QDir().mkpath(folder))
            throw std::runtime_error("TempDir: cannot create " + folder.toStdString());
    }
    if (QDir::toNativeSeparators(folder).size() != length)
        throw std::runtime_error("TempDir: the folder is longer than asked already");
    return folder;
}

} // namespace fpp::test
