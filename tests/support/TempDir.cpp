// SPDX-License-Identifier: MIT
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>

namespace fpp::test {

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(contents) != contents.size()) {
        throw std::runtime_error("TempDir: cannot write " + target.toStdString());
    }
    return target;
}

} // namespace fpp::test
