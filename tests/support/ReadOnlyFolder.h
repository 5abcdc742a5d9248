// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/MountedFolder.h"

#include <QString>
#include <memory>

namespace fpp::test {

// A prepared folder made one in which no file can be created, for whoever
// runs the test: for a user, by taking its write permission away; for root,
// whom permission bits do not stop, by a read-only view of it (a read-only
// bind mount). Everything is restored when the object goes.
class ReadOnlyFolder {
public:
    // Null when neither works here (root without the right to mount, and
    // Windows); whyNot then says why.
    static std::unique_ptr<ReadOnlyFolder> of(const QString& source, QString& whyNot);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // The read-only folder: source itself, or the view of it.
    QString path() const;

private:
    ReadOnlyFolder() = default;
    QString source_;
    std::unique_ptr<MountedFolder> view_;
};

} // namespace fpp::test
