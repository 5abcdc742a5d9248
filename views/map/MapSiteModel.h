// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"
#include "measurement/results/SpreadFormat.h"

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace views {

// The rows of the site table: label, position, geometric factor, sheet
// resistance with its deviation, and state; the next site's row in bold, a
// failed site's reason as its state's tooltip. A new display of the map
// tells the view only about the rows whose texts changed, so a site measured
// in a map of thousands redraws one row, not the table.
class MapSiteModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Label, X, Y, Factor, SheetResistance, State, ColumnCount };

    explicit MapSiteModel(QObject* parent = nullptr);

    // True when the rows were replaced (another number of sites), false when
    // the changed rows were updated in place.
    bool display(const MapSession& session, std::optional<int> next);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row {
        std::array<QString, ColumnCount> texts;
        QString reason;
        bool next = false;
        bool operator==(const Row& other) const {
            return texts == other.texts && reason == other.reason && next == other.next;
        }
    };
    static Row rowOf(const MapSession::SiteResult& site, bool next, const SpreadFormat& format);
    void emitChanged(int first, int last);

    std::vector<Row> rows_;
    QString sheetPrefix_; // the SI prefix of the sheet-resistance column
};

} // namespace views
