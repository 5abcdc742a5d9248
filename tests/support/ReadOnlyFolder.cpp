// SPDX-License-Identifier: MIT
#include "tests/support/ReadOnlyFolder.h"

#include <QFile>
#include <unistd.h>

namespace fpp::test {

std::unique_ptr<ReadOnlyFolder> ReadOnlyFolder::of(const QString& source, QString& whyNot) {
    std::unique_ptr<ReadOnlyFolder> folder(new ReadOnlyFolder);
    if (::geteuid() != 0) {
        if (!QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) {
            whyNot = QStringLiteral("cannot take the write permission of ") + source;
            return nullptr;
        }
        folder->source_ = source;
        return folder;
    }
    folder->view_ = MountedFolder::readOnlyView(source, whyNot);
    if (!folder->view_)
        return nullptr;
    return folder;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (!source_.isEmpty())
        QFile::setPermissions(source_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
}

QString ReadOnlyFolder::path() const {
    return view_ ? view_->path() : source_;
}

} // namespace fpp::test
