// SPDX-License-Identifier: MIT
#include "views/map/MapSiteModel.h"

#include "views/map/MapText.h"

#include <QFont>

namespace views {

// Keeps the finished texts of the site table and serves them to the view, one row for each site in
// the session's order. display() builds all rows anew, compares them with the stored ones and
// reports either a reset or the runs of rows that differ. data() then only looks up what was
// stored, so the view never reads the session, and a change in the session shows only after the
// next display().
MapSiteModel::MapSiteModel(QObject* parent) : QAbstractTableModel(parent) {}

MapSiteModel::Row MapSiteModel::rowOf(const MapSession::SiteResult& site, bool next,
                                      const SpreadFormat& format) {
    Row row;
    // The texts must stand in the order of the Column enum, because data() uses the column number
    // as the index.
    row.texts = {site.site.label,
                 MapText::mm(site.site.x),
                 MapText::mm(site.site.y),
                 MapText::number(site.factor),
                 MapText::sheetResistance(site, format),
                 MapText::state(site.state)};
    row.reason = site.message;
    row.next = next;
    return row;
}

bool MapSiteModel::display(const MapSession& session, std::optional<int> next) {
    const auto& sites = session.sites();
    // One format for the whole column; its prefix goes into the header.
    const SpreadFormat format = MapText::sheetFormat(sites);
    // The heading has its own signal, as dataChanged covers only the cells.
    if (format.prefix() != sheetPrefix_) {
        sheetPrefix_ = format.prefix();
        emit headerDataChanged(Qt::Horizontal, SheetResistance, SheetResistance);
    }
    std::vector<Row> rows;
    rows.reserve(sites.size());
    // With no next site the comparison is false for every row, so none is bold.
    for (std::size_t i = 0; i < sites.size(); ++i)
        rows.push_back(rowOf(sites[i], next == int(i), format));
    // Another number of rows needs a reset, which makes views drop their selection; the true
    // returned here lets the caller restore it.
    if (rows.size() != rows_.size()) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return true;
    }
    // Runs of changed rows, each told to the view once.
    int first = -1;
    // Goes one step past the last row, so that a run reaching the end is closed too. With 8 rows
    // of which 2, 3 and 7 changed, it reports 2 to 3 at i = 4 and 7 to 7 at i = 8.
    for (int i = 0; i <= int(rows.size()); ++i) {
        const bool changed =
            i < int(rows.size()) && !(rows[std::size_t(i)] == rows_[std::size_t(i)]);
        if (changed) {
            // Stored before the signal is sent, so that a view asking at once gets the new texts.
            rows_[std::size_t(i)] = std::move(rows[std::size_t(i)]);
            if (first < 0)
                first = i;
        } else if (first >= 0) {
            emitChanged(first, i - 1);
            first = -1;
        }
    }
    return false;
}

void MapSiteModel::emitChanged(int first, int last) {
    // No roles are named, which means all of them: the bold font or the tooltip may have changed
    // along with the text.
    emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

// sheetPrefix_ is kept, so the heading still shows the last unit while the table is empty.
void MapSiteModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

int MapSiteModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

int MapSiteModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MapSiteModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.texts[std::size_t(column)];
    case Qt::TextAlignmentRole:
        if (column == Label || column == State)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (row.next) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        if (column == State && !row.reason.isEmpty())
            return row.reason;
        return {};
    default:
        return {};
    }
}

QVariant MapSiteModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Label:
        return tr("Site");
    case X:
        return tr("x (mm)");
    case Y:
        return tr("y (mm)");
    case Factor:
        return tr("Factor");
    case SheetResistance:
        return tr("Sheet resistance (%1)").arg(sheetPrefix_ + MapText::ohmsPerSquare());
    case State:
        return tr("State");
    default:
        return {};
    }
}

} // namespace views
