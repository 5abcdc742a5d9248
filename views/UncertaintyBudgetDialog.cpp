// SPDX-License-Identifier: MIT
#include "UncertaintyBudgetDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace views {

// Builds the widgets once around an empty table. Each showBudget call then replaces the title, the
// rows and the summary and brings the window forward, so one dialog can serve result after result.
// The shared column list sets the table's width here and bounds the filling loop there.
UncertaintyBudgetDialog::UncertaintyBudgetDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Uncertainty Budget"));
    auto* layout = new QVBoxLayout(this);
    titleLabel = new QLabel(this);
    layout->addWidget(titleLabel);
    table = new QTableWidget(0, int(columns.size()), this);
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setAccessibleName(tr("Uncertainty budget"));
    layout->addWidget(table);
    summaryLabel = new QLabel(this);
    summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    summaryLabel->setWordWrap(true);
    layout->addWidget(summaryLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close only hides the dialog; its widgets stay for the next showBudget.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    layout->addWidget(buttons);
    resize(720, 360);
}

void UncertaintyBudgetDialog::showBudget(const QString& title, const std::vector<QStringList>& rows,
                                         const QStringList& lines) {
    titleLabel->setText(title);
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(columns.size()); ++c) {
            // value() gives an empty string past a row's end, so a row of four texts leaves its
            // last two cells blank.
            auto* item = new QTableWidgetItem(rows[std::size_t(r)].value(c));
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item and deletes the one it replaces.
            table->setItem(r, c, item);
        }
    summaryLabel->setText(lines.join(QLatin1Char('\n')));
    show();
    raise();
    activateWindow();
}

} // namespace views
