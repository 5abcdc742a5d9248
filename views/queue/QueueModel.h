// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>

class RunQueue;

// The run queue as a table, an item a row in the queue's order: its place,
// kind, sample, state, result and who added it. Follows the queue's every
// change.
class QueueModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Place, Kind, Sample, State, Result, AddedBy, Columns };

    explicit QueueModel(RunQueue& queue, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The queue item's id of a row; empty outside the queue.
    QString idAt(int row) const;
    // The row of an item; -1 when it is not (any longer) queued.
    int rowOf(const QString& id) const;

private:
    RunQueue& queue_;
};
