// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"
#include "views/map/MapSiteModel.h"

#include <QTableView>
#include <optional>

namespace views {

// One row per site (MapSiteModel). The columns take widths fitted to their
// widest possible text once, not measured again at every change, so a map
// of thousands of sites redraws as quickly as one of nine.
class MapSiteTable : public QTableView {
    Q_OBJECT

public:
    using Column = MapSiteModel::Column;
    static constexpr int Label = MapSiteModel::Label;
    static constexpr int X = MapSiteModel::X;
    static constexpr int Y = MapSiteModel::Y;
    static constexpr int Factor = MapSiteModel::Factor;
    static constexpr int SheetResistance = MapSiteModel::SheetResistance;
    static constexpr int State = MapSiteModel::State;
    static constexpr int ColumnCount = MapSiteModel::ColumnCount;

    explicit MapSiteTable(QWidget* parent = nullptr);

    // Keeps the selected row.
    void display(const MapSession& session, std::optional<int> next);
    void clear();
    int rowCount() const { return model_->rowCount(); }
    // What a cell shows, and whether its row is in bold.
    QString text(int row, int column) const;
    bool isBold(int row) const;
    QString toolTip(int row, int column) const;

    std::optional<int> selectedSite() const;
    void selectSite(int index);

private:
    void fitColumns();

    MapSiteModel* model_;
};

} // namespace views
