// SPDX-License-Identifier: MIT
#include "measurement/files/CsvFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

bool needsQuotes(const QString& text) {
    for (QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

// Splits decoded text into rows of fields. A quote opens a quoted field only
// at the start of a field; inside one, a doubled quote is a quote and commas
// and line ends are data.
class CsvParser {
public:
    explicit CsvParser(const QString& text) : text_(text) {}

    std::vector<QStringList> run() {
        while (pos_ < text_.size())
            step();
        if (rowOpen_)
            endRow();
        return std::move(rows_);
    }

private:
    void step() {
        const QChar c = text_.at(pos_);
        if (inQuotes_) {
            quoted(c);
            return;
        }
        if (c == QLatin1Char('"') && field_.isEmpty() && !fieldQuoted_) {
            inQuotes_ = fieldQuoted_ = rowOpen_ = true;
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && pos_ + 1 < text_.size() &&
                text_.at(pos_ + 1) == QLatin1Char('\n'))
                ++pos_;
            endRow();
        } else {
            field_.append(c);
            rowOpen_ = true;
        }
        ++pos_;
    }

    void quoted(QChar c) {
        if (c == QLatin1Char('"')) {
            if (pos_ + 1 < text_.size() && text_.at(pos_ + 1) == QLatin1Char('"')) {
                field_.append(c);
                ++pos_;
            } else {
                inQuotes_ = false;
            }
        } else {
            field_.append(c);
        }
        ++pos_;
    }

    void endField() {
        fields_.append(field_);
        field_.clear();
        fieldQuoted_ = false;
        rowOpen_ = true;
    }

    // An empty line is a row without fields, as the reader always saw it.
    void endRow() {
        if (rowOpen_)
            endField();
        rows_.push_back(fields_);
        fields_.clear();
        rowOpen_ = false;
    }

    const QString& text_;
    int pos_ = 0;
    bool inQuotes_ = false;
    bool fieldQuoted_ = false;
    bool rowOpen_ = false;
    QString field_;
    QStringList fields_;
    std::vector<QStringList> rows_;
};

} // namespace

QString CsvFile::fieldText(const QString& text) {
    if (!needsQuotes(text))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray CsvFile::encode(const Table& table) {
    QString text;
    for (const Row& row : table) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            text += fieldText(cellText(row[i]));
        }
        text += lineEnd;
    }
    return text.toUtf8();
}

CsvWriteResult CsvFile::write(const QString& path, const Table& table) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    const QByteArray bytes = encode(table);
    // QSaveFile's commit renames even when the last buffered bytes could not
    // be written; flushing first lets that failure be seen.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString message = file.errorString();
        file.cancelWriting();
        return {false, message};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, QString()};
}

std::vector<QStringList> CsvFile::parse(const QString& text) {
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    return CsvParser(body).run();
}

CsvReadResult CsvFile::read(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, file.errorString(), {}};
    const QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {false, file.errorString(), {}};
    if (maxBytes >= 0 && bytes.size() > maxBytes)
        return {false, QStringLiteral("more than %1 bytes").arg(maxBytes), {}, true};
    // With the length: fromUtf8 of the array alone would end at a NUL byte.
    return {true, QString(), parse(QString::fromUtf8(bytes.constData(), bytes.size()))};
}
