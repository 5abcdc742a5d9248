// SPDX-License-Identifier: MIT
#include "views/map/UniformityTable.h"

#include "views/map/MapText.h"

#include <QHeaderView>

namespace views {

namespace {

// Fills a read-only table with one row for each figure of the session's uniformity: name,
// definition and value, the unit after a space when there is one. display() takes the figures
// afresh at each call and resizes the table to them, so it can be called again whenever the
// session has changed. The figures named Minimum and Maximum also get the label of their site,
// looked up by index in the session's sites.
QString valueText(const Uniformity::Figure& f) {
    if (f.unit.isEmpty())
        return MapText::number(f.value);
    return MapText::number(f.value) + QLatin1Char(' ') + f.unit;
}

} // namespace

UniformityTable::UniformityTable(QWidget* parent) : QTableWidget(0, ColumnCount, parent) {
    setObjectName(QStringLiteral("mapUniformityTable"));
    setAccessibleName(tr("Uniformity"));
    // The titles stand in the order of the Column enum, as do the texts in display().
    setHorizontalHeaderLabels({tr("Figure"), tr("Definition"), tr("Value")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    verticalHeader()->setVisible(false);
    // The values in full; a narrow table wraps the definitions instead.
    setWordWrap(true);
    // Sets every column, so the stretch for Definition has to come after it or it would be
    // overwritten.
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(Definition, QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void UniformityTable::display(const MapSession& session) {
    const Uniformity u = session.uniformity();
    const auto figures = u.figures();
    auto siteOf = [&](int i) {
        return i < 0 ? QString() : session.sites()[std::size_t(i)].site.label;
    };
    setRowCount(int(figures.size()));
    for (int row = 0; row < int(figures.size()); ++row) {
        const Uniformity::Figure& f = figures[std::size_t(row)];
        QString value = valueText(f);
        // The extremes are figures of a place as much as of a value.
        const int site = f.name == QLatin1String("Minimum")   ? u.minimumSite
                         : f.name == QLatin1String("Maximum") ? u.maximumSite
                                                              : -1;
        // Index 0 is a valid site; a negative one means there is none to name.
        if (site >= 0)
            value += tr(" at site %1").arg(siteOf(site));
        const QString texts[ColumnCount] = {f.name, f.definition, value};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column == Value)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces.
            setItem(row, column, item);
        }
    }
}

} // namespace views
