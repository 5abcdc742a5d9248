// SPDX-License-Identifier: MIT
#include "measurement/catalogue/cli/RunTable.h"

#include "measurement/catalogue/IsoTime.h"
#include "measurement/results/SiFormat.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace RunTable {
namespace {

// Turns stored runs into text tables for a terminal and into cells for a CSV file. The two tables
// build their rows with the header first, pass names through printable, and leave the padding to
// aligned. The CSV header and the CSV rows walk one shared column list, so a name and its value
// keep the same position. Values that are not finite become "-" in a table and an empty cell in
// CSV.
const QString ohmsPerSquare = QStringLiteral("\u03A9/sq");

QString valueText(double value) {
    return std::isfinite(value) ? siFormat(value) + ohmsPerSquare : QStringLiteral("-");
}

// Cuts by position, so it depends on the layout IsoTime::format gives: date in the first 10
// characters, time of day in 8 from index 11, offset in the last 6. The example below becomes
// "2024-03-05 14:07:09 +01:00"; the milliseconds are dropped. A change to that layout must be
// followed here.
QString timeText(const QDateTime& time) {
    const QString iso = IsoTime::format(time); // 2024-03-05T14:07:09.250+01:00
    return iso.left(10) + QLatin1Char(' ') + iso.mid(11, 8) + QLatin1Char(' ') + iso.right(6);
}

// Infinity is left out as well as NaN, so a numeric column holds finite numbers or nothing.
Cell real(double value) {
    return std::isfinite(value) ? Cell(value) : Cell(QString());
}

// A spreadsheet takes a cell that begins with one of these for a formula
// (a sample named "=HYPERLINK(...)" would run as one); a leading apostrophe
// makes it show as the text it is.
bool formulaLike(const QString& text) {
    // Must come before front(), which may not be called on an empty string.
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// Only text cells are guarded: numbers are written as numbers (Cell holds
// a double or an integer), so a mean of -0.5 stays the number -0.5, and an
// empty cell (no value) stays empty.
Cell guarded(Cell cell) {
    // get_if gives null for a cell that holds a number, which then passes through unchanged. The
    // text "-5 V" becomes "'-5 V", while the number -5 is not touched.
    if (const QString* text = std::get_if<QString>(&cell); text && formulaLike(*text))
        return Cell(QLatin1Char('\'') + *text);
    return cell;
}

// C0 and C1 control characters, DEL, and the marks that reorder or hide
// text on a terminal (bidirectional overrides and isolates, line and
// paragraph separators).
bool unprintable(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

QString escapeOf(char16_t c) {
    switch (c) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        return c < 0x100 ? QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'))
                         : QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    }
}

using Column = std::pair<const char*, std::function<Cell(const StoredRun&)>>;

// The order here is the order of the columns in the file. Each entry ties a name to the function
// that reads its value, so a column is added, moved or removed in one place for header and rows
// alike. The list is built at the first call and shared after that.
const std::vector<Column>& csvColumns() {
    static const std::vector<Column> columns{
        {"id", [](const StoredRun& r) { return Cell(static_cast<long long>(r.id)); }},
        {"uuid",
         [](const StoredRun& r) { return Cell(r.document.uuid.toString(QUuid::WithoutBraces)); }},
        {"start_time", [](const StoredRun& r) { return Cell(IsoTime::format(r.document.start)); }},
        {"end_time", [](const StoredRun& r) { return Cell(IsoTime::format(r.document.end)); }},
        {"sample", [](const StoredRun& r) { return Cell(r.document.sample); }},
        {"operator", [](const StoredRun& r) { return Cell(r.document.operatorName); }},
        {"notes", [](const StoredRun& r) { return Cell(r.document.notes); }},
        {"outcome",
         [](const StoredRun& r) { return Cell(RunDocument::outcomeWord(r.document.outcome)); }},
        {"outcome_message", [](const StoredRun& r) { return Cell(r.document.outcomeMessage); }},
        {"mean_ohm_sq", [](const StoredRun& r) { return real(r.document.results.mean); }},
        {"deviation_ohm_sq", [](const StoredRun& r) { return real(r.document.results.deviation); }},
        {"n",
         [](const StoredRun& r) { return Cell(static_cast<long long>(r.document.results.n)); }},
        {"minimum_ohm_sq", [](const StoredRun& r) { return real(r.document.results.minimum); }},
        {"maximum_ohm_sq", [](const StoredRun& r) { return real(r.document.results.maximum); }},
        {"thickness_m", [](const StoredRun& r) { return real(r.document.settings.thickness); }},
        {"probe_spacing_mm",
         [](const StoredRun& r) { return real(r.document.settings.probeSpacing); }},
        {"target_current_a",
         [](const StoredRun& r) { return real(r.document.settings.targetCurrent); }},
        {"geometry", [](const StoredRun& r) { return Cell(r.document.settings.geometry); }},
        {"geometric_factor",
         [](const StoredRun& r) { return real(r.document.geometricFactor.value); }},
        {"geometric_factor_source",
         [](const StoredRun& r) {
             return Cell(RunDocument::sourceWord(r.document.geometricFactor.source));
         }},
        {"thickness_factor",
         [](const StoredRun& r) { return real(r.document.thicknessFactor.value); }},
        {"thickness_factor_source",
         [](const StoredRun& r) {
             return Cell(RunDocument::sourceWord(r.document.thicknessFactor.source));
         }},
        {"instrument_model", [](const StoredRun& r) { return Cell(r.document.instrument.model); }},
        {"instrument_serial_number",
         [](const StoredRun& r) { return Cell(r.document.instrument.serialNumber); }},
        {"software_version", [](const StoredRun& r) { return Cell(r.document.softwareVersion); }},
    };
    return columns;
}

} // namespace

// Works on single UTF-16 units. Surrogates are not in the unprintable ranges, so both halves of a
// character beyond U+FFFF are copied in order and the character survives.
QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += unprintable(c.unicode()) ? escapeOf(c.unicode()) : QString(c);
    return out;
}

// Without a finite mean the result is a single "-", whatever the deviation is. With a mean but no
// finite deviation, the mean stays and "-" follows the sign. The unit is written after each
// figure.
QString sheetResistance(const RunDocument::Results& results) {
    if (!std::isfinite(results.mean))
        return QStringLiteral("-");
    return valueText(results.mean) + QStringLiteral(" \u00B1 ") + valueText(results.deviation);
}

namespace {

// The rows (the header first) in columns two spaces apart.
QString aligned(const std::vector<QStringList>& rows) {
    // Needs at least one row, which both callers ensure by putting the header first. The header
    // also sets the number of columns: a longer row would index past the end of widths.
    std::vector<int> widths(rows.front().size(), 0);
    for (const QStringList& row : rows)
        for (int c = 0; c < row.size(); ++c)
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], int(row[c].size()));
    QString out;
    for (const QStringList& row : rows) {
        QStringList cells;
        // The last cell is not padded, so lines do not end in spaces. With a widest ID of 3
        // characters, "42" is written as "42 " and then the two separating spaces.
        for (int c = 0; c < row.size(); ++c)
            cells << (c + 1 == row.size()
                          ? row[c]
                          : row[c].leftJustified(widths[static_cast<std::size_t>(c)]));
        out += cells.join(QStringLiteral("  ")) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

// With no runs the result is the header line alone. A new column needs its heading and its cell at
// the same position in both lists.
QString text(const std::vector<RunSummary>& runs) {
    std::vector<QStringList> rows{{QStringLiteral("ID"), QStringLiteral("Time"),
                                   QStringLiteral("Sample"), QStringLiteral("Operator"),
                                   QStringLiteral("Rs"), QStringLiteral("n"),
                                   QStringLiteral("Outcome")}};
    for (const RunSummary& run : runs) {
        // Names are made printable before aligned measures them, so an escape such as "\x1b"
        // counts with the four characters it shows.
        rows.push_back({QString::number(run.id), timeText(run.start), printable(run.sample),
                        printable(run.operatorName), sheetResistance(run.results),
                        QString::number(run.results.n),
                        RunDocument::outcomeWord(run.outcome) +
                            (run.pending ? QStringLiteral(" (waiting to be sent)") : QString())});
    }
    return aligned(rows);
}

// The destination is also text from the record and goes through printable; an empty one is shown
// as "(not recorded)".
QString pendingText(const std::vector<StoredRun>& runs) {
    std::vector<QStringList> rows{{QStringLiteral("ID"), QStringLiteral("Time"),
                                   QStringLiteral("Sample"), QStringLiteral("Operator"),
                                   QStringLiteral("Waits for")}};
    for (const StoredRun& run : runs) {
        const RunDocument& d = run.document;
        rows.push_back({QString::number(run.id), timeText(d.start), printable(d.sample),
                        printable(d.operatorName),
                        run.pendingFor.isEmpty() ? QStringLiteral("(not recorded)")
                                                 : printable(run.pendingFor)});
    }
    return aligned(rows);
}

Row csvHeader() {
    Row header;
    for (const auto& [name, cell] : csvColumns())
        header.emplace_back(QString::fromLatin1(name));
    return header;
}

// The guard is applied here to every column, so a new text column gets it without further work.
// Unlike the tables, this keeps control characters as they are: a line break inside the notes
// stays in the cell.
Row csvRow(const StoredRun& run) {
    Row row;
    for (const auto& [name, cell] : csvColumns())
        row.push_back(guarded(cell(run)));
    return row;
}

} // namespace RunTable
