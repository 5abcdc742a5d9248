// SPDX-License-Identifier: MIT
#include "views/map/MapSiteTable.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

namespace views {

namespace {

// The widest text a column holds in practice, besides its heading.
const char* const widestTexts[MapSiteModel::ColumnCount] = {
    "E-999", "-1000.000", "-1000.000", "0.999999", "100.000 \u00B1 0.0001", "Measured"};

} // namespace

// The model is a child of the table and is deleted with it. The columns are fitted last because
// that reads the headings from the model and needs the header in place.
MapSiteTable::MapSiteTable(QWidget* parent) : QTableView(parent), model_(new MapSiteModel(this)) {
    setObjectName(QStringLiteral("mapSiteTable"));
    setAccessibleName(tr("Sites"));
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    // Every row as high as one line of text: nothing is measured row by row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    fitColumns();
}

// Takes the widths from sample texts instead of the rows, so the cost does not grow with the
// number of sites and the columns do not jump as values come in.
void MapSiteTable::fitColumns() {
    const QFontMetrics plain(font());
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const QFontMetrics heading(horizontalHeader()->font());
    for (int column = 0; column < ColumnCount; ++column) {
        const QString widest = QString::fromUtf8(widestTexts[column]);
        // The next site's row is bold, so a column has to be wide enough for either weight.
        const int text = std::max(plain.horizontalAdvance(widest), bold.horizontalAdvance(widest));
        const QString title = model_->headerData(column, Qt::Horizontal).toString();
        // The wider of text and heading counts, plus 16 pixels of room: 90 and 120 give 136.
        setColumnWidth(column, std::max(text, heading.horizontalAdvance(title)) + 16);
    }
}

void MapSiteTable::display(const MapSession& session, std::optional<int> next) {
    // Read before the model is updated, because a reset clears the selection. If 12 sites become
    // 9, a selected row 4 is selected again, while row 10 no longer exists and is dropped.
    const std::optional<int> selected = selectedSite();
    if (model_->display(session, next) && selected && *selected < rowCount())
        selectRow(*selected);
}

void MapSiteTable::clear() {
    model_->clear();
}

QString MapSiteTable::text(int row, int column) const {
    return model_->data(model_->index(row, column)).toString();
}

bool MapSiteTable::isBold(int row) const {
    // The font depends on the row alone, so the first column answers for all.
    const QVariant f = model_->data(model_->index(row, 0), Qt::FontRole);
    return f.isValid() && f.value<QFont>().bold();
}

QString MapSiteTable::toolTip(int row, int column) const {
    return model_->data(model_->index(row, column), Qt::ToolTipRole).toString();
}

std::optional<int> MapSiteTable::selectedSite() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    // The table allows one selected row at most, and its number is the site's index because the
    // model keeps the session's order.
    return rows.first().row();
}

void MapSiteTable::selectSite(int index) {
    selectRow(index);
}

} // namespace views
