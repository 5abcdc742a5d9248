// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/Table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Outcome of a CSV write; message is empty when ok.
struct CsvWriteResult {
    bool ok = false;
    QString message;
};

// Outcome of a CSV read: every row as its fields (an empty line is a row with
// no fields); message is empty when ok.
struct CsvReadResult {
    bool ok = false;
    QString message;
    std::vector<QStringList> rows;
    bool tooLarge = false; // the file held more than the bytes allowed
};

// The system's CSV dialect: comma-separated, a field quoted only when it holds
// a comma, double quote, CR or LF (inner quotes doubled), every row ending in
// CR LF; UTF-8 on every system, whatever its code page, so that a file written
// on one reads the same on another (a byte-order mark at the start is skipped
// when reading).
class CsvFile {
public:
    // Writes whole or not at all: a temporary file in the same folder is
    // renamed over the target only after everything was written.
    static CsvWriteResult write(const QString& path, const Table& table);
    // Reads at most maxBytes (no limit when negative): a larger file, or a
    // device without end, is refused with tooLarge set.
    static CsvReadResult read(const QString& path, qint64 maxBytes = -1);

    // The file's bytes for a table, UTF-8.
    static QByteArray encode(const Table& table);
    // One field as written: quoted only where needed.
    static QString fieldText(const QString& text);
    // Rows of an already decoded text; CR LF, LF or CR end a row outside quotes.
    static std::vector<QStringList> parse(const QString& text);
};
