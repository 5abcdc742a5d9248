// SPDX-License-Identifier: MIT
#include "tests/support/ReadOnlyFolder.h"

#include <QFile>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace fpp::test {

#ifdef _WIN32
std::unique_ptr<ReadOnlyFolder> ReadOnlyFolder::of(const QString&, QString& whyNot) {
    // The read-only attribute of a folder does not stop files being made in
    // it, and a denying access list is not enforced under Wine.
    whyNot = QStringLiteral("Windows has no read-only folder for the test to make");
    return nullptr;
}
#else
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
#endif

ReadOnlyFolder::~ReadOnlyFolder() {
    if (!source_.isEmpty())
        QFile::setPermissions(source_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
}

QString ReadOnlyFolder::path() const {
    return view_ ? view_->path() : source_;
}

} // namespace fpp::test
