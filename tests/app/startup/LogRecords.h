// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVector>

// The records of a log file: each begins with a line
// "2024-05-01 14:03:22,517 - root - ERROR - text"; a message with line
// breaks goes on over the following lines, which have no prefix.
struct LogRecord {
    QString logger;
    QString level;
    QString message;
};

class LogRecords {
public:
    static QVector<LogRecord> read(const QString& path);
};
