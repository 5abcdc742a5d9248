// SPDX-License-Identifier: MIT
#include "measurement/files/MeasurementOptionRows.h"

#include "malvorin/NumberText.h"
#include "measurement/files/CsvFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace MeasurementOptionRows {
namespace {

using MeasurementOptionFields::Field;
using MeasurementOptionFields::Kind;

// An options file is a dozen short rows.
constexpr qint64 maxFileBytes = 64 * 1024;

// Takes surrounding blanks but only a finite number. inRange relies on this: NaN makes both of its
// comparisons false and would pass as within the limits.
std::optional<double> finiteNumber(const QString& text) {
    // Kept in a local because the string_view given to parseReal points into these bytes.
    const QByteArray latin = text.trimmed().toLatin1();
    const auto value = malvorin::parseReal(std::string_view(latin.constData(), latin.size()));
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString rangeText(const Field& field) {
    const QString unit = QString::fromUtf8(field.unit);
    return QStringLiteral("a number from %1 to %2%3")
        .arg(QString::number(field.minimum, 'g', 10), QString::number(field.maximum, 'g', 10),
             unit.isEmpty() ? QString() : QStringLiteral(" ") + unit);
}

// Both ends count as inside: with limits 0.01 and 100, "100" is taken while "0" and "100.5" give
// nullopt.
std::optional<double> inRange(const Field& field, const QString& text) {
    const auto value = finiteNumber(text);
    if (!value || *value < field.minimum || *value > field.maximum)
        return std::nullopt;
    return value;
}

// The kind decides which member pointer is followed. The table leaves the others null, so a
// field's kind and its pointer must agree.
Cell cellOf(const Field& field, const MeasurementOptions& options) {
    switch (field.kind) {
    case Kind::FactorMode:
        return Correction::factorModeWord(options.factorMode);
    case Kind::Switch:
        return static_cast<long long>(options.*field.flag ? 1 : 0);
    case Kind::Number:
        return options.*field.number;
    case Kind::OptionalNumber: {
        const auto& value = options.*field.optionalNumber;
        return value ? Cell(*value) : Cell(QString());
    }
    }
    return QString();
}

} // namespace

// An empty table means every option is at its default, which write takes as the sign to remove the
// file.
Table rows(const MeasurementOptions& options) {
    Table out;
    for (const Field& field : MeasurementOptionFields::fields)
        if (!MeasurementOptionFields::atDefault(field, options))
            out.push_back(Row{QString::fromUtf8(field.key), cellOf(field, options)});
    return out;
}

// Returns nullopt on success. Each case checks the text before it assigns, so a refused value
// leaves the option alone.
std::optional<QString> apply(const Field& field, const QString& text, MeasurementOptions& options) {
    const QString t = text.trimmed();
    switch (field.kind) {
    case Kind::FactorMode: {
        const auto mode = Correction::factorModeFromWord(t);
        if (!mode)
            return QStringLiteral("published or exact");
        options.factorMode = *mode;
        return std::nullopt;
    }
    case Kind::Switch:
        if (t != QLatin1String("0") && t != QLatin1String("1"))
            return QStringLiteral("0 or 1");
        options.*field.flag = t == QLatin1String("1");
        return std::nullopt;
    case Kind::Number: {
        const auto value = inRange(field, t);
        if (!value)
            return rangeText(field);
        options.*field.number = *value;
        return std::nullopt;
    }
    case Kind::OptionalNumber: {
        // Empty text clears the option, so it is handled before inRange, which looks for a number.
        if (t.isEmpty()) {
            options.*field.optionalNumber = std::nullopt;
            return std::nullopt;
        }
        const auto value = inRange(field, t);
        if (!value)
            return rangeText(field) + QStringLiteral(", or empty for none");
        options.*field.optionalNumber = *value;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// The file name keeps its suffix: "lab/A.csv" gives "lab/Options/A.csv". read and write both come
// through here, so they agree on the place.
QString companionPath(const QString& profilePath) {
    const QFileInfo info(profilePath);
    return QDir(info.path()).filePath(QStringLiteral("Options/") + info.fileName());
}

Read read(const QString& profilePath) {
    Read out;
    const QString path = companionPath(profilePath);
    if (!QFileInfo(path).isFile())
        return out;
    const CsvReadResult file = CsvFile::read(path, maxFileBytes);
    if (!file.ok) {
        out.problems.append(QStringLiteral("%1: %2").arg(
            QDir::toNativeSeparators(path),
            file.tooLarge ? QStringLiteral("too large") : QStringLiteral("cannot be read")));
        return out;
    }
    for (const QStringList& row : file.rows) {
        // An empty line has no fields, and row.at(1) below needs two; fields after the second are
        // ignored.
        if (row.size() < 2)
            continue;
        for (const Field& field : MeasurementOptionFields::fields) {
            // The key must match exactly, while apply trims the value. When a key comes twice the
            // last valid row wins: 5 and then 500 for the reverse limit leaves 5 and one problem.
            if (row.at(0) != QString::fromUtf8(field.key))
                continue;
            if (const auto problem = apply(field, row.at(1), out.options))
                out.problems.append(QStringLiteral("%1: must be %2").arg(row.at(0), *problem));
        }
    }
    return out;
}

std::pair<bool, QString> write(const QString& profilePath, const MeasurementOptions& options) {
    const QString path = companionPath(profilePath);
    const Table table = rows(options);
    if (table.empty()) {
        // A file left from earlier options would be read back as current, so it has to go.
        // Existence is checked first because QFile::remove also returns false for a missing file.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return {false,
                    QStringLiteral("Could not remove %1").arg(QDir::toNativeSeparators(path))};
        return {true, QString()};
    }
    if (!QDir().mkpath(QFileInfo(path).path()))
        return {false, QStringLiteral("Could not make the folder %1")
                           .arg(QDir::toNativeSeparators(QFileInfo(path).path()))};
    // Replaces the whole file, so rows of options now back at their default disappear.
    const CsvWriteResult written = CsvFile::write(path, table);
    return {written.ok, written.message};
}

} // namespace MeasurementOptionRows
