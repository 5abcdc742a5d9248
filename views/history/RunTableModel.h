// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/StoredRun.h"

#include <QAbstractItemModel>
#include <QHash>
#include <map>
#include <vector>

// The runs of a catalogue as a table: time, sample, operator, sheet
// resistance with its deviation, n and outcome. The runs at the sites of one
// map are grouped under one row of the map (its name, its newest site's
// time, the uniformity's mean and deviation, the sites measured), which
// unfolds into the sites. The display role shows the texts; sortRole gives
// what a column sorts by (the start time, the mean sheet resistance, n as
// numbers, NaN first; names in their natural order, site 2 before site 10).
//
// The runs arrive a page at a time (setRuns, then appendRuns); while fewer
// than the matching runs are here, canFetchMore holds and fetchMore asks
// for the next page through moreWanted.
class RunTableModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { Time, Sample, Operator, SheetResistance, Count, Outcome, ColumnCount };
    static constexpr int sortRole = Qt::UserRole;

    explicit RunTableModel(QObject* parent = nullptr);

    // The first page of a listing of `matching` runs; -1: as many as given.
    void setRuns(std::vector<StoredRun> runs, qint64 matching = -1);
    void appendRuns(std::vector<StoredRun> runs);
    // The runs here, in the order they came (newest first).
    const std::vector<StoredRun>& runs() const { return runs_; }
    qint64 matching() const { return matching_; }
    int loaded() const { return static_cast<int>(runs_.size()); }
    // The run of a row: a run's row, or a site's row under its map; none
    // for a map's own row.
    const StoredRun* runOf(const QModelIndex& index) const;
    bool isMap(const QModelIndex& index) const;
    // The map's name of a site's run ("Wafer 3" of "Wafer 3 site 12"); empty
    // for a run at no map site.
    static QString mapNameOf(const RunDocument& d);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // A page asked for and not yet here: no second request meanwhile.
    void setFetching(bool fetching) { fetching_ = fetching; }

    // "950.9 ± 9.3 Ω/square" as the results show it; "-" without a result.
    static QString sheetResistanceText(const RunDocument::Results& results);
    // The start in the station's local time, "2024-03-05 14:07:09".
    static QString timeText(const QDateTime& start);

signals:
    void moreWanted();

private:
    // A top row: one run, or a map with its sites' runs (indices into runs_).
    struct Entry {
        QString mapName; // empty for a single run
        std::vector<int> runs;
    };

    // Where the runs of a page go: new top rows, and sites of maps already
    // shown (their rows -> the runs' indices).
    struct Placement {
        std::vector<Entry> fresh;
        std::map<int, std::vector<int>> moreSites;
    };
    Placement take(std::vector<StoredRun> runs);
    QVariant display(const RunDocument& d, int column) const;
    QVariant mapDisplay(const Entry& e, int column) const;
    QVariant sortKey(const QModelIndex& index, int column) const;
    const RunDocument& newest(const Entry& e) const;

    std::vector<StoredRun> runs_;
    std::vector<Entry> entries_;
    QHash<QString, int> mapRows_; // map name -> its entry
    qint64 matching_ = 0;
    bool fetching_ = false;
};
