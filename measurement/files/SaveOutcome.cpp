// SPDX-License-Identifier: MIT
#include "measurement/files/SaveOutcome.h"

#include <QDir>

// Keeps the order of files and converts separators only in the returned text; no files gives an
// empty list.
QStringList SaveOutcome::savedToLines() const {
    QStringList lines;
    for (const QString& file : files)
        lines.append(QStringLiteral("Saved to: ") + QDir::toNativeSeparators(file));
    return lines;
}
