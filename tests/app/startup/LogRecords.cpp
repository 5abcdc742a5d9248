// SPDX-License-Identifier: MIT
#include "LogRecords.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

// Walks the log line by line: a line matching the prefix opens a record, any other is joined to
// the record before it.
QVector<LogRecord> LogRecords::read(const QString& path) {
    static const QRegularExpression head(QStringLiteral(
        R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} - ([^ ]+) - ([A-Z]+) - (.*)$)"));
    QVector<LogRecord> records;
    QFile file(path);
    // A file that cannot be opened gives the same empty list as an empty log.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return records;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        const auto match = head.match(line);
        // Lines ahead of the first match have no record to join and are dropped.
        if (match.hasMatch())
            records.append({match.captured(1), match.captured(2), match.captured(3)});
        else if (!records.isEmpty())
            records.last().message += QLatin1Char('\n') + line;
    }
    return records;
}
