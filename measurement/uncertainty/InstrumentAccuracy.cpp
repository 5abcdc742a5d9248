// SPDX-License-Identifier: MIT
#include "measurement/uncertainty/InstrumentAccuracy.h"

#include "malvorin/NumberText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cmath>

namespace {

QString text(double v) {
    return QString::fromStdString(malvorin::numberText(v));
}

// A finite number that is not negative.
std::optional<double> amount(const QString& field) {
    const auto v = malvorin::parseReal(field.trimmed().toStdString());
    // Infinity would pass the sign test alone, so finiteness is tested too. Zero is accepted.
    return v && std::isfinite(*v) && *v >= 0 ? v : std::nullopt;
}

} // namespace

std::optional<RangeAccuracy> InstrumentAccuracy::range(int number) const {
    if (number < 1 || number > rangeCount)
        return std::nullopt;
    // Ranges count from 1 and the array from 0, so range 5 is element 4. The check above must come
    // first: number 0 would give -1, which becomes a huge std::size_t.
    return ranges_[std::size_t(number - 1)];
}

// A number outside 1 to 5 is ignored without a sign to the caller; nullopt clears the range's
// entry.
void InstrumentAccuracy::setRange(int number, const std::optional<RangeAccuracy>& accuracy) {
    if (number >= 1 && number <= rangeCount)
        ranges_[std::size_t(number - 1)] = accuracy;
}

bool InstrumentAccuracy::empty() const {
    for (const auto& r : ranges_)
        if (r)
            return false;
    return true;
}

// Rows come out in ascending range order, whatever order they were set in. With nothing entered
// the text is the header alone, which parse() accepts as an empty accuracy.
QString InstrumentAccuracy::toText() const {
    QString out = header + QLatin1Char('\n');
    for (int n = 1; n <= rangeCount; ++n) {
        const auto r = range(n);
        if (!r)
            continue;
        out += QStringList{QString::number(n), text(r->current.percentOfReading),
                           text(r->current.offset), text(r->voltage.percentOfReading),
                           text(r->voltage.offset)}
                   .join(QLatin1Char(',')) +
               QLatin1Char('\n');
    }
    return out;
}

InstrumentAccuracy::Parse InstrumentAccuracy::parse(const QString& content) {
    InstrumentAccuracy accuracy;
    bool headerSeen = false;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also drops the '\r' that a file with Windows line ends leaves after the split
        // at '\n'.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Skipped lines count too, so the number is the one a text editor shows.
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        if (!headerSeen) {
            if (line != header)
                return {std::nullopt,
                        where + QStringLiteral("expected the header \"%1\"").arg(header)};
            headerSeen = true;
            continue;
        }
        const QStringList fields = line.split(QLatin1Char(','));
        // split() keeps empty fields, so a row with a trailing comma has 6 and is refused.
        if (fields.size() != 5)
            return {std::nullopt,
                    where + QStringLiteral("expected 5 fields, found %1").arg(fields.size())};
        bool ok = false;
        const int number = fields[0].trimmed().toInt(&ok);
        if (!ok || number < 1 || number > rangeCount)
            return {std::nullopt,
                    where + QStringLiteral("the range must be a whole number from 1 to 5")};
        // The ranges filled so far serve as the record of rows seen, so a second row for range 2
        // stops here instead of replacing the first.
        if (accuracy.range(number))
            return {std::nullopt, where + QStringLiteral("range %1 is given twice").arg(number)};
        std::optional<double> v[4];
        for (int f = 0; f < 4; ++f) {
            v[f] = amount(fields[f + 1]);
            if (!v[f])
                return {std::nullopt, where + QStringLiteral("\"%1\" is not a number of 0 or more")
                                                  .arg(fields[f + 1].trimmed())};
        }
        // All four values are set here, as the loop returns at the first bad one. Their order must
        // match the one toText() writes: current percent and offset, then voltage percent and
        // offset.
        accuracy.setRange(number, RangeAccuracy{{*v[0], *v[1]}, {*v[2], *v[3]}});
    }
    // Reached by an empty file or one with only comments, so there is no line to name.
    if (!headerSeen)
        return {std::nullopt, QStringLiteral("no header line \"%1\"").arg(header)};
    return {accuracy, {}};
}

InstrumentAccuracy::Parse InstrumentAccuracy::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("cannot read %1: %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString())};
    Parse parsed = parse(QString::fromUtf8(file.readAll()));
    if (!parsed.accuracy)
        parsed.error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), parsed.error);
    return parsed;
}

std::optional<QString> InstrumentAccuracy::write(const QString& path) const {
    // The result is not checked: if the folder is still missing, open() below fails and gives the
    // message.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The data goes to a temporary file that commit() renames to the path, so until then an
    // earlier file keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(toText().toUtf8()) < 0 || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

// Only builds the name; write() creates the folder when it is needed.
QString InstrumentAccuracy::storedPath(const QString& profileFolder, const QString& serial) {
    return QDir(profileFolder).filePath(QStringLiteral("Instrument accuracy %1.csv").arg(serial));
}
