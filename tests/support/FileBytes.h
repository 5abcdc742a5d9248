// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace fpp::test {

// A file's bytes, empty when it cannot be read.
QByteArray readBytes(const QString& path);
// Writes the bytes whole; false when the file cannot be written.
bool writeBytes(const QString& path, const QByteArray& bytes);

} // namespace fpp::test
