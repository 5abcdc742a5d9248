// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"

#include <QTableWidget>
#include <optional>

namespace views {

// One row per site: label, position, geometric factor, sheet resistance with
// its deviation, and state; the next site's row in bold. A failed site's
// reason is its state's tooltip.
class MapSiteTable : public QTableWidget {
    Q_OBJECT

public:
    enum Column { Label, X, Y, Factor, SheetResistance, State, ColumnCount };

    explicit MapSiteTable(QWidget* parent = nullptr);

    // Keeps the selected row.
    void display(const MapSession& session, std::optional<int> next);
    std::optional<int> selectedSite() const;
    void selectSite(int index);
};

} // namespace views
