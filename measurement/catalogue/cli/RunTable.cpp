// SPDX-License-Identifier: MIT
#include "measurement/catalogue/cli/RunTable.h"

#include "measurement/catalogue/IsoTime.h"
#include "measurement/results/SiFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace RunTable {
namespace {

const QString ohmsPerSquare = QStringLiteral("\u03A9/sq");

QString valueText(double value) {
    return std::isfinite(value) ? siFormat(value) + ohmsPerSquare : QStringLiteral("-");
}

QString timeText(const QDateTime& time) {
    const QString iso = IsoTime::format(time); // 2024-03-05T14:07:09.250+01:00
    return iso.left(10) + QLatin1Char(' ') + iso.mid(11, 8) + QLatin1Char(' ') + iso.right(6);
}

Cell real(double value) {
    return std::isfinite(value) ? Cell(value) : Cell(QString());
}

using Column = std::pair<const char*, std::function<Cell(const StoredRun&)>>;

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

QString sheetResistance(const RunDocument::Results& results) {
    if (!std::isfinite(results.mean))
        return QStringLiteral("-");
    return valueText(results.mean) + QStringLiteral(" \u00B1 ") + valueText(results.deviation);
}

namespace {

// The rows (the header first) in columns two spaces apart.
QString aligned(const std::vector<QStringList>& rows) {
    std::vector<int> widths(rows.front().size(), 0);
    for (const QStringList& row : rows)
        for (int c = 0; c < row.size(); ++c)
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], int(row[c].size()));
    QString out;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (int c = 0; c < row.size(); ++c)
            cells << (c + 1 == row.size()
                          ? row[c]
                          : row[c].leftJustified(widths[static_cast<std::size_t>(c)]));
        out += cells.join(QStringLiteral("  ")) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

QString text(const std::vector<StoredRun>& runs) {
    std::vector<QStringList> rows{{QStringLiteral("ID"), QStringLiteral("Time"),
                                   QStringLiteral("Sample"), QStringLiteral("Operator"),
                                   QStringLiteral("Rs"), QStringLiteral("n"),
                                   QStringLiteral("Outcome")}};
    for (const StoredRun& run : runs) {
        const RunDocument& d = run.document;
        rows.push_back({QString::number(run.id), timeText(d.start), d.sample, d.operatorName,
                        sheetResistance(d.results), QString::number(d.results.n),
                        RunDocument::outcomeWord(d.outcome) +
                            (run.pending ? QStringLiteral(" (waiting to be sent)") : QString())});
    }
    return aligned(rows);
}

QString pendingText(const std::vector<StoredRun>& runs) {
    std::vector<QStringList> rows{{QStringLiteral("ID"), QStringLiteral("Time"),
                                   QStringLiteral("Sample"), QStringLiteral("Operator"),
                                   QStringLiteral("Waits for")}};
    for (const StoredRun& run : runs) {
        const RunDocument& d = run.document;
        rows.push_back(
            {QString::number(run.id), timeText(d.start), d.sample, d.operatorName,
             run.pendingFor.isEmpty() ? QStringLiteral("(not recorded)") : run.pendingFor});
    }
    return aligned(rows);
}

QByteArray json(const std::vector<StoredRun>& runs) {
    QJsonArray array;
    for (const StoredRun& run : runs)
        array.append(run.document.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

Table csv(const std::vector<StoredRun>& runs) {
    Table table;
    Row header;
    for (const auto& [name, cell] : csvColumns())
        header.emplace_back(QString::fromLatin1(name));
    table.push_back(std::move(header));
    for (const StoredRun& run : runs) {
        Row row;
        for (const auto& [name, cell] : csvColumns())
            row.push_back(cell(run));
        table.push_back(std::move(row));
    }
    return table;
}

} // namespace RunTable
