// SPDX-License-Identifier: MIT
#include "views/history/RunTableModel.h"

#include "measurement/results/SpreadFormat.h"

#include <cmath>

namespace {

const char* const headings[RunTableModel::ColumnCount] = {
    "Time", "Sample", "Operator", "Roror Uzezazezud", "n", "Outcome",
};

const QString perSquare = QStringLiteral("\u03A9/square");

QString capitalised(const QString& word) {
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

} // namespace

RunTableModel::RunTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RunTableModel::setRuns(std::vector<StoredRun> runs) {
    beginResetModel();
    runs_ = std::move(runs);
    endResetModel();
}

int RunTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(runs_.size());
}

int RunTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString RunTableModel::sheetResistanceText(const RunDocument::Results& results) {
    if (results.n == 0 || !std::isfinite(results.mean))
        return QStringLiteral("-");
    return SpreadFormat::of({results.mean}, {results.deviation})
        .plusMinus(results.mean, results.deviation, perSquare);
}

QString RunTableModel::timeText(const QDateTime& start) {
    return start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant RunTableModel::display(const RunDocument& d, int column) const {
    switch (column) {
    case Time:
        return timeText(d.start);
    case Sample:
        return d.sample;
    case Operator:
        return d.operatorName;
    case SheetResistance:
        return sheetResistanceText(d.results);
    case Count:
        return d.results.n;
    case Outcome:
        return capitalised(RunDocument::outcomeWord(d.outcome));
    default:
        return {};
    }
}

QVariant RunTableModel::sortKey(const RunDocument& d, int column) const {
    switch (column) {
    case Time:
        return d.start.toMSecsSinceEpoch();
    case SheetResistance:
        return std::isfinite(d.results.mean) ? d.results.mean : -HUGE_VAL;
    case Count:
        return d.results.n;
    default:
        return display(d, column).toString().toLower();
    }
}

QVariant RunTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RunDocument& d = run(index.row()).document;
    switch (role) {
    case Qt::DisplayRole:
        return display(d, index.column());
    case sortRole:
        return sortKey(d, index.column());
    case Qt::ToolTipRole:
        if (index.column() == Outcome)
            return d.outcomeMessage;
        if (index.column() == Time)
            return d.start.toString(Qt::ISODateWithMs);
        return index.column() == Sample && !d.notes.isEmpty() ? d.notes : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == Count || index.column() == SheetResistance
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    default:
        return {};
    }
}

QVariant RunTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(headings[section]);
}
