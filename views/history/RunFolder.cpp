// SPDX-License-Identifier: MIT
#include "views/history/RunFolder.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The files that lie in the save folder itself, with or without a counter.
const QRegularExpression inSaveFolder(
    QStringLiteral(" (Sheet-resistance( \\(\\d+\\))?\\.csv|Run( \\(\\d+\\))?\\.json)$"));

} // namespace

QString RunFolder::of(const QStringList& files) {
    for (const QString& file : files)
        if (inSaveFolder.match(QFileInfo(file).fileName()).hasMatch())
            return QFileInfo(file).absolutePath();
    return files.isEmpty() ? QString() : QFileInfo(files.first()).absolutePath();
}
