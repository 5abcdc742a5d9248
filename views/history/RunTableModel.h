// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/StoredRun.h"

#include <QAbstractTableModel>
#include <vector>

// The runs of a catalogue as a table: time, sample, operator, sheet
// resistance with its deviation, n and outcome. The display role shows the
// texts; sortRole gives what a column sorts by (the start time, the mean
// sheet resistance, n as numbers; NaN means sort first).
class RunTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Time, Sample, Operator, SheetResistance, Count, Outcome, ColumnCount };
    static constexpr int sortRole = Qt::UserRole;

    explicit RunTableModel(QObject* parent = nullptr);

    void setRuns(std::vector<StoredRun> runs);
    const std::vector<StoredRun>& runs() const { return runs_; }
    const StoredRun& run(int row) const { return runs_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // "950.9 ± 9.3 Ω/square" as the results show it; "-" without a result.
    static QString sheetResistanceText(const RunDocument::Results& results);
    // The start in the station's local time, "2024-03-05 14:07:09".
    static QString timeText(const QDateTime& start);

private:
    QVariant display(const RunDocument& d, int column) const;
    QVariant sortKey(const RunDocument& d, int column) const;

    std::vector<StoredRun> runs_;
};
