// SPDX-License-Identifier: MIT
#include "FileBytes.h"

#include <QFile>

namespace fpp::test {

// Reads or writes a whole file in one call; a missing file and an empty one both read as empty
// bytes.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace fpp::test
