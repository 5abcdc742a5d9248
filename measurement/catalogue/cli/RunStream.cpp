// SPDX-License-Identifier: MIT
#include "measurement/catalogue/cli/RunStream.h"

#include "measurement/catalogue/cli/RunTable.h"
#include "measurement/files/CsvFile.h"

#include <QJsonDocument>

namespace {

// About what a pipe or a file takes in one write.
constexpr int pieceBytes = 64 * 1024;

const char byteOrderMark[] = "\xEF\xBB\xBF";

// A document as an element of an indented array: every line one level (four
// spaces) further in, no line end after its closing brace.
QByteArray arrayElement(const RunDocument& document) {
    QByteArray text = QJsonDocument(document.toJson()).toJson(QJsonDocument::Indented);
    if (text.endsWith('\n'))
        text.chop(1);
    text.replace("\n", "\n    ");
    return "    " + text;
}

} // namespace

RunStream::RunStream(Format format, Sink sink, bool byteOrderMark)
    : format_(format), sink_(std::move(sink)), byteOrderMark_(byteOrderMark) {}

bool RunStream::begin() {
    if (format_ == Format::Json)
        return put("[\n");
    const QByteArray header = CsvFile::encode({RunTable::csvHeader()});
    return put(byteOrderMark_ ? QByteArray(byteOrderMark) + header : header);
}

bool RunStream::add(const StoredRun& run) {
    const bool first = written_++ == 0;
    if (format_ == Format::Json)
        return put((first ? QByteArray() : QByteArray(",\n")) + arrayElement(run.document));
    return put(CsvFile::encode({RunTable::csvRow(run)}));
}

bool RunStream::end() {
    if (format_ == Format::Json && !put(written_ > 0 ? "\n]\n" : "]\n"))
        return false;
    return flush();
}

bool RunStream::put(const QByteArray& bytes) {
    if (failed_)
        return false;
    buffer_ += bytes;
    return buffer_.size() < pieceBytes || flush();
}

bool RunStream::flush() {
    if (failed_)
        return false;
    if (buffer_.isEmpty())
        return true;
    failed_ = !sink_(buffer_);
    buffer_.clear();
    return !failed_;
}
