// SPDX-License-Identifier: MIT
#include "views/history/RunTableModel.h"

#include "measurement/results/SpreadFormat.h"
#include "views/history/NaturalOrder.h"

#include <QJsonObject>
#include <cmath>

namespace {

// Turns pages of stored runs into a two-level tree for a view. setRuns and appendRuns hand their
// page to take, which stores the runs in runs_ and sorts them into new top rows or further sites
// of shown maps; entries_ holds indices into runs_, and mapRows_ finds a map's row by name.
// Lookups go from index to runOf: a run's row reads its document, a map's row reads its newest
// site's. fetchMore asks for a page by signal, and fetching_ blocks further requests until one
// arrives or setFetching clears it.
const char* const headings[RunTableModel::ColumnCount] = {
    "Time", "Sample", "Operator", "Roror Uzezazezud", "n", "Outcome",
};

const QString perSquare = QStringLiteral("\u03A9/square");
const QString siteWord = QStringLiteral(" site ");

// A top row's internal id; a child's is its map's row + 1.
constexpr quintptr topLevel = 0;

QString capitalised(const QString& word) {
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

// A missing or non-numeric value becomes NaN, which the table shows as "-" and sorts lowest.
double mapNumber(const QJsonObject& uniformity, const char* key) {
    const QJsonValue v = uniformity.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : RunDocument::notANumber;
}

} // namespace

RunTableModel::RunTableModel(QObject* parent) : QAbstractItemModel(parent) {}

// The suffix is cut only when something is left before it: "Wafer 3 site 12" with site "12" loses
// the 8 characters of " site 12" and gives "Wafer 3". A sample without that ending names the map
// as it stands.
QString RunTableModel::mapNameOf(const RunDocument& d) {
    const QString site = d.map.value(QStringLiteral("site")).toString();
    if (site.isEmpty())
        return {};
    const QString ending = siteWord + site;
    return d.sample.endsWith(ending) && d.sample.size() > ending.size()
               ? d.sample.left(d.sample.size() - ending.size())
               : d.sample;
}

void RunTableModel::setRuns(std::vector<StoredRun> runs, qint64 matching) {
    beginResetModel();
    runs_.clear();
    entries_.clear();
    mapRows_.clear();
    // The size is read before the vector is moved away into take.
    matching_ = matching < 0 ? static_cast<qint64>(runs.size()) : matching;
    fetching_ = false;
    const Placement placed = take(std::move(runs));
    entries_ = placed.fresh;
    for (std::size_t row = 0; row < entries_.size(); ++row)
        if (!entries_[row].mapName.isEmpty())
            mapRows_.insert(entries_[row].mapName, int(row));
    endResetModel();
}

// A later page adds rows below those shown and sites under maps shown
// already, so the view keeps its place while the user scrolls.
void RunTableModel::appendRuns(std::vector<StoredRun> runs) {
    fetching_ = false;
    const int firstNew = static_cast<int>(entries_.size());
    const Placement placed = take(std::move(runs));
    // Sites go in before new top rows, and a map's row does not move, so the rows in moreSites
    // stay right. With 3 sites shown and 2 arriving, rows 3 to 4 are inserted.
    for (const auto& [row, sites] : placed.moreSites) {
        const QModelIndex map = index(row, 0);
        std::vector<int>& had = entries_[std::size_t(row)].runs;
        beginInsertRows(map, int(had.size()), int(had.size() + sites.size()) - 1);
        had.insert(had.end(), sites.begin(), sites.end());
        endInsertRows();
        // The map's Outcome text counts its site runs, so its row has to be redrawn.
        emit dataChanged(map, map.siblingAtColumn(ColumnCount - 1));
    }
    if (placed.fresh.empty())
        return;
    beginInsertRows({}, firstNew, firstNew + int(placed.fresh.size()) - 1);
    for (const Entry& e : placed.fresh) {
        // The size before push_back is the row this entry is about to take.
        if (!e.mapName.isEmpty())
            mapRows_.insert(e.mapName, int(entries_.size()));
        entries_.push_back(e);
    }
    endInsertRows();
}

// Indices rather than pointers are kept, because runs_ may reallocate as it grows. A map's name is
// looked up first among the rows shown, then in freshRows among those this page adds, so a map
// whose sites span two pages still gets one row.
RunTableModel::Placement RunTableModel::take(std::vector<StoredRun> runs) {
    Placement placed;
    QHash<QString, int> freshRows;
    for (StoredRun& run : runs) {
        const int i = static_cast<int>(runs_.size());
        // Read before the run is moved into runs_.
        const QString map = mapNameOf(run.document);
        runs_.push_back(std::move(run));
        if (map.isEmpty()) {
            placed.fresh.push_back({QString(), {i}});
        } else if (const auto shown = mapRows_.constFind(map); shown != mapRows_.constEnd()) {
            placed.moreSites[*shown].push_back(i);
        } else if (const auto fresh = freshRows.constFind(map); fresh != freshRows.constEnd()) {
            placed.fresh[std::size_t(*fresh)].runs.push_back(i);
        } else {
            freshRows.insert(map, int(placed.fresh.size()));
            placed.fresh.push_back({map, {i}});
        }
    }
    return placed;
}

// A site in row 2 under the map in row 4 gets internal id 5, from which parent finds row 4 again.
// This holds because rows are only added at the end between resets.
QModelIndex RunTableModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= ColumnCount || row < 0 || row >= rowCount(parent))
        return {};
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : topLevel);
}

QModelIndex RunTableModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == topLevel)
        return {};
    return createIndex(int(child.internalId() - 1), 0, topLevel);
}

int RunTableModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(entries_.size());
    // Only column 0 of a top row has children, as is usual for Qt's tree models; sites have none.
    if (parent.internalId() != topLevel || parent.column() != 0)
        return 0;
    const Entry& e = entries_.at(std::size_t(parent.row()));
    return e.mapName.isEmpty() ? 0 : static_cast<int>(e.runs.size());
}

int RunTableModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

bool RunTableModel::isMap(const QModelIndex& index) const {
    return index.isValid() && index.internalId() == topLevel &&
           !entries_.at(std::size_t(index.row())).mapName.isEmpty();
}

// The pointer leads into runs_, so it is good only until the next setRuns or appendRuns.
const StoredRun* RunTableModel::runOf(const QModelIndex& index) const {
    if (!index.isValid() || isMap(index))
        return nullptr;
    if (index.internalId() == topLevel)
        return &runs_.at(std::size_t(entries_.at(std::size_t(index.row())).runs.front()));
    const Entry& e = entries_.at(std::size_t(index.internalId() - 1));
    return &runs_.at(std::size_t(e.runs.at(std::size_t(index.row()))));
}

// Relies on runs arriving newest first: later pages are appended behind, so the front stays the
// newest.
const RunDocument& RunTableModel::newest(const Entry& e) const {
    return runs_.at(std::size_t(e.runs.front())).document;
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

// A map's row tells of the map as its newest site's run recorded it.
QVariant RunTableModel::mapDisplay(const Entry& e, int column) const {
    const RunDocument& d = newest(e);
    const QJsonObject uniformity = d.map.value(QStringLiteral("uniformity")).toObject();
    switch (column) {
    case Sample:
        return e.mapName;
    case SheetResistance: {
        // The stored uniformity is put into a Results so that a map reads like a run; a missing n
        // becomes 0 and shows "-".
        RunDocument::Results r;
        r.mean = mapNumber(uniformity, "mean");
        r.deviation = mapNumber(uniformity, "standardDeviation");
        r.n = uniformity.value(QStringLiteral("n")).toInt();
        return sheetResistanceText(r);
    }
    case Count:
        return uniformity.value(QStringLiteral("n")).toInt();
    case Outcome:
        return QStringLiteral("Map, %1 site run(s)").arg(e.runs.size());
    default:
        return display(d, column);
    }
}

QVariant RunTableModel::sortKey(const QModelIndex& index, int column) const {
    const StoredRun* run = runOf(index);
    // No run means a map's row, which is a top row, so index.row() is its entry.
    const RunDocument& d = run ? run->document : newest(entries_.at(std::size_t(index.row())));
    switch (column) {
    case Time:
        return d.start.toMSecsSinceEpoch();
    case SheetResistance: {
        const double mean =
            run ? d.results.mean
                : mapNumber(d.map.value(QStringLiteral("uniformity")).toObject(), "mean");
        // NaN compares false with everything and would upset the sort, so it becomes the lowest
        // value.
        return std::isfinite(mean) ? mean : -HUGE_VAL;
    }
    case Count:
        return data(index.siblingAtColumn(Count)).toInt();
    default:
        return NaturalOrder::key(data(index.siblingAtColumn(column)).toString());
    }
}

QVariant RunTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const StoredRun* run = runOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return run ? display(run->document, index.column())
                   : mapDisplay(entries_.at(std::size_t(index.row())), index.column());
    case sortRole:
        return sortKey(index, index.column());
    case Qt::ToolTipRole:
        if (!run)
            return {};
        if (index.column() == Outcome)
            return run->document.outcomeMessage;
        if (index.column() == Time)
            return run->document.start.toString(Qt::ISODateWithMs);
        return index.column() == Sample && !run->document.notes.isEmpty() ? run->document.notes
                                                                          : QVariant();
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
        return QAbstractItemModel::headerData(section, orientation, role);
    // headings must keep the order of the Column enum, which indexes it.
    return QString::fromUtf8(headings[section]);
}

bool RunTableModel::canFetchMore(const QModelIndex& parent) const {
    // Counted in runs, not rows, since several sites share one map row.
    return !parent.isValid() && !fetching_ && loaded() < matching_;
}

void RunTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // Set before the signal: a directly connected slot may call appendRuns at once, which clears
    // the flag, and setting it afterwards would block later pages.
    fetching_ = true;
    emit moreWanted();
}
