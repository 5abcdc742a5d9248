// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/StoredRun.h"

#include <QByteArray>
#include <functional>

// Runs written out as they come from the catalogue: a JSON array of run
// documents, or CSV rows for spreadsheets. What it holds does not grow with
// the number of runs; it hands its text to the sink in pieces of some tens
// of kilobytes. The JSON is the text Qt gives the whole array indented, byte
// for byte.
class RunStream {
public:
    enum class Format { Json, Csv };
    // Takes the next piece; false when it could not be written (nothing more
    // is handed to it then).
    using Sink = std::function<bool(const QByteArray&)>;

    // byteOrderMark: CSV begins with UTF-8's byte-order mark, so that a
    // spreadsheet on Windows reads the file as UTF-8 and not in its code page.
    RunStream(Format format, Sink sink, bool byteOrderMark = false);

    bool begin();
    bool add(const StoredRun& run);
    bool end();

private:
    bool put(const QByteArray& bytes);
    bool flush();

    Format format_;
    Sink sink_;
    bool byteOrderMark_;
    QByteArray buffer_;
    qint64 written_ = 0; // runs added
    bool failed_ = false;
};
