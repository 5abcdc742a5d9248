// SPDX-License-Identifier: MIT
#include "views/map/MapSiteTable.h"

#include "views/map/MapText.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace views {

MapSiteTable::MapSiteTable(QWidget* parent) : QTableWidget(0, ColumnCount, parent) {
    setObjectName(QStringLiteral("mapSiteTable"));
    setHorizontalHeaderLabels({tr("Site"), tr("x (mm)"), tr("y (mm)"), tr("Factor"),
                               tr("Sheet resistance (%1)").arg(MapText::ohmsPerSquare()),
                               tr("State")});
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void MapSiteTable::display(const MapSession& session, std::optional<int> next) {
    const std::optional<int> selected = selectedSite();
    const QSignalBlocker block(this);
    const auto& sites = session.sites();
    const SpreadFormat format = MapText::sheetFormat(sites);
    horizontalHeaderItem(SheetResistance)
        ->setText(tr("Sheet resistance (%1)").arg(format.prefix() + MapText::ohmsPerSquare()));
    setRowCount(int(sites.size()));
    for (int row = 0; row < int(sites.size()); ++row) {
        const auto& r = sites[std::size_t(row)];
        const QString texts[ColumnCount] = {r.site.label,
                                            MapText::mm(r.site.x),
                                            MapText::mm(r.site.y),
                                            MapText::number(r.factor),
                                            MapText::sheetResistance(r, format),
                                            MapText::state(r.state)};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column != Label && column != State)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QFont f = item->font();
            f.setBold(next == row);
            item->setFont(f);
            if (column == State && !r.message.isEmpty())
                item->setToolTip(r.message);
            setItem(row, column, item);
        }
    }
    if (selected && *selected < rowCount())
        selectRow(*selected);
}

std::optional<int> MapSiteTable::selectedSite() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().row();
}

void MapSiteTable::selectSite(int index) {
    selectRow(index);
}

} // namespace views
