// SPDX-License-Identifier: MIT
#include "views/queue/QueueModel.h"

#include "measurement/queue/RunQueue.h"

#include <QBrush>
#include <QColor>

namespace {

// Shows the run queue as a table without keeping a copy: data(), rowCount() and the lookups read
// the queue's items at the moment of the call, so the queue must outlive the model. Each change of
// the queue resets the model, which makes views read everything again and drop their selection.
// idAt() and rowOf() convert between rows and item ids, so a caller can find an item again after a
// reset. The titles here follow the order of the Column enum.
const char* const headers[QueueModel::Columns] = {"#",     "Kind",   "Sample",
                                                  "State", "Result", "Added by"};

// "waiting" as the table shows it: "Waiting".
QString capitalised(const QString& word) {
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

// Two fixed values stand for the window and the loopback client; anything else is shown as a
// token, so "lab" becomes "token lab".
QString addedByText(const QString& addedBy) {
    if (addedBy == QLatin1String(RunQueue::addedByWindow))
        return QStringLiteral("this window");
    if (addedBy == QLatin1String(RunQueue::addedByLoopback))
        return QStringLiteral("a loopback client");
    return QStringLiteral("token ") + addedBy;
}

// The colour the window's log gives the same news.
QVariant stateColour(QueueItem::State state) {
    switch (state) {
    case QueueItem::State::Done:
        return QBrush(QColor(0x1B, 0x7F, 0x2A));
    case QueueItem::State::Warning:
    case QueueItem::State::Failed:
        return QBrush(QColor(0xC0, 0x1C, 0x28));
    case QueueItem::State::Running:
        return QBrush(QColor(0x1A, 0x5F, 0xB4));
    default:
        // An invalid QVariant leaves the view its ordinary text colour.
        return {};
    }
}

} // namespace

QueueModel::QueueModel(RunQueue& queue, QObject* parent)
    : QAbstractTableModel(parent), queue_(queue) {
    // Up to a thousand short rows: the whole table again costs nothing.
    connect(&queue_, &RunQueue::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int QueueModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(queue_.items().size());
}

int QueueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant QueueModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the queue as it is now, since an index may be older than the last
    // change.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QueueItem& item = queue_.items()[std::size_t(index.row())];
    if (role == Qt::ForegroundRole && index.column() == State)
        return stateColour(item.state);
    // The tooltip gives the whole result even where the column is too narrow for it.
    if (role == Qt::ToolTipRole && index.column() == Result)
        return item.result;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Place:
        // Places count from 1: row 0 shows 1.
        return index.row() + 1;
    case Kind:
        return capitalised(QueueItem::kindName(item.kind));
    case Sample:
        return item.sample;
    case State:
        return capitalised(QueueItem::stateName(item.state));
    case Result:
        return item.result;
    case AddedBy:
        return addedByText(item.addedBy);
    default:
        return {};
    }
}

QVariant QueueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= Columns)
        return {};
    return tr(headers[section]);
}

QString QueueModel::idAt(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    return queue_.items()[std::size_t(row)].id;
}

// A linear search by id, as rows shift when items are moved or removed.
int QueueModel::rowOf(const QString& id) const {
    const auto& items = queue_.items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            return int(i);
    return -1;
}
