// SPDX-License-Identifier: MIT
#include "views/history/HistoryView.h"

#include "measurement/catalogue/Catalogue.h"
#include "views/history/RunTableModel.h"
#include "views/history/TrendChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Typing in a filter box reads the catalogue once the typing pauses.
constexpr int reloadDelayMs = 300;
// How far before today the From date starts; both dates count only while their check box is
// ticked.
constexpr int defaultDays = 30;

QComboBox* newNameBox(const QString& accessibleName, const QString& placeholder, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // Free text may serve as a filter, but NoInsert keeps it out of the list, whose entries come
    // from fillChoices alone.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    box->setAccessibleName(accessibleName);
    box->lineEdit()->setPlaceholderText(placeholder);
    box->lineEdit()->setClearButtonEnabled(true);
    return box;
}

QDateEdit* newDateEdit(const QString& accessibleName, const QDate& date, QWidget* parent) {
    auto* edit = new QDateEdit(date, parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setAccessibleName(accessibleName);
    // Matches the unticked date check box at the start; its toggled handler enables both date
    // fields.
    edit->setEnabled(false);
    return edit;
}

} // namespace

// The order of construction matters: the table needs its model before the selection model is
// connected, and buildFilterRow must have made the filter widgets before connectFilters uses them.
// No catalogue is read here; the first reading comes with showEvent or an explicit reload.
HistoryView::HistoryView(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("History"));
    setSizeGripEnabled(true);

    model = new RunTableModel(this);
    sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(model);
    // Sorting by the model's keys instead of the shown text puts an n of 9 before an n of 10.
    sorted->setSortRole(RunTableModel::sortRole);

    table = new QTableView(this);
    table->setModel(sorted);
    table->setAccessibleName(QStringLiteral("Runs"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSortingEnabled(true);
    table->sortByColumn(RunTableModel::Time, Qt::DescendingOrder);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    trend = new TrendChart(this);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(table);
    splitter->addWidget(trend);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    statusLine = new QLabel(this);
    statusLine->setWordWrap(true);
    statusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    openButton = buttons->addButton(QStringLiteral("Open Run"), QDialogButtonBox::ActionRole);
    openButton->setToolTip(
        QStringLiteral("Show the run's plots and results in the window and open its folder"));
    openButton->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(openButton, &QPushButton::clicked, this, &HistoryView::openSelected);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildFilterRow());
    layout->addWidget(splitter, 1);
    layout->addWidget(statusLine);
    layout->addWidget(buttons);

    reloadTimer_ = new QTimer(this);
    reloadTimer_->setSingleShot(true);
    reloadTimer_->setInterval(reloadDelayMs);
    connect(reloadTimer_, &QTimer::timeout, this, &HistoryView::reload);
    connectFilters();
    connect(table, &QAbstractItemView::activated, this, [this] { openSelected(); });
    // This selection model came with the setModel call above. Giving the table another model later
    // would replace it and leave this connection on the old one.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        openButton->setEnabled(selectedRun().has_value());
        updateTrend();
    });
    resize(900, 640);
}

HistoryView::~HistoryView() = default;

QWidget* HistoryView::buildFilterRow() {
    auto* row = new QWidget(this);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    sampleBox = newNameBox(QStringLiteral("Sample"), QStringLiteral("All samples"), row);
    operatorBox = newNameBox(QStringLiteral("Operator"), QStringLiteral("All operators"), row);
    dateCheck = new QCheckBox(QStringLiteral("From"), row);
    dateCheck->setToolTip(QStringLiteral("Only the runs started on these days"));
    const QDate today = QDate::currentDate();
    fromEdit = newDateEdit(QStringLiteral("From"), today.addDays(-defaultDays), row);
    toEdit = newDateEdit(QStringLiteral("To"), today, row);
    refreshButton = new QPushButton(QStringLiteral("Refresh"), row);

    auto* sampleLabel = new QLabel(QStringLiteral("Sample"), row);
    sampleLabel->setBuddy(sampleBox);
    auto* operatorLabel = new QLabel(QStringLiteral("Operator"), row);
    operatorLabel->setBuddy(operatorBox);
    auto* toLabel = new QLabel(QStringLiteral("to"), row);
    toLabel->setBuddy(toEdit);
    int column = 0;
    for (QWidget* w : {static_cast<QWidget*>(sampleLabel), static_cast<QWidget*>(sampleBox),
                       static_cast<QWidget*>(operatorLabel), static_cast<QWidget*>(operatorBox),
                       static_cast<QWidget*>(dateCheck), static_cast<QWidget*>(fromEdit),
                       static_cast<QWidget*>(toLabel), static_cast<QWidget*>(toEdit)})
        grid->addWidget(w, 0, column++);
    // The eight widgets fill columns 0 to 7, so the empty column 8 takes the spare width and
    // pushes Refresh, in column 9, to the right edge.
    grid->setColumnStretch(column++, 1);
    grid->addWidget(refreshButton, 0, column);
    return row;
}

void HistoryView::connectFilters() {
    // Each change restarts the single-shot timer, so a burst of keystrokes ends in one reading,
    // 300 ms after the last. Changes made by fillChoices are ignored through filling_; otherwise a
    // reload could keep scheduling the next one.
    const auto later = [this] {
        if (!filling_)
            reloadTimer_->start();
    };
    connect(sampleBox, &QComboBox::currentTextChanged, this, later);
    connect(operatorBox, &QComboBox::currentTextChanged, this, later);
    connect(fromEdit, &QDateEdit::dateChanged, this, later);
    connect(toEdit, &QDateEdit::dateChanged, this, later);
    connect(dateCheck, &QCheckBox::toggled, this, [this, later](bool on) {
        fromEdit->setEnabled(on);
        toEdit->setEnabled(on);
        later();
    });
    connect(refreshButton, &QPushButton::clicked, this, &HistoryView::reload);
}

void HistoryView::setCatalogueUrl(const QString& url) {
    if (url == url_)
        return;
    url_ = url;
    // Dropping the open catalogue makes catalogue() open the new address at its next use. A hidden
    // dialog leaves that to showEvent.
    catalogue_.reset();
    if (isVisible())
        reload();
}

// Opens the catalogue on first use and keeps it for later readings, until the address changes or a
// reading fails. The view keeps ownership of the returned pointer; error is written only when the
// result is null.
Catalogue* HistoryView::catalogue(QString* error) {
    if (!catalogue_) {
        auto opened = Catalogue::open(url_);
        if (!opened.ok()) {
            *error = opened.error;
            return nullptr;
        }
        catalogue_ = std::move(*opened.value);
    }
    return catalogue_.get();
}

RunFilter HistoryView::filter() const {
    RunFilter f;
    f.sample = sampleBox->currentText().trimmed();
    f.operatorName = operatorBox->currentText().trimmed();
    if (dateCheck->isChecked()) {
        // Whole days in the station's time: from the first day's start to
        // the last moment of the last day.
        f.from = QDateTime(fromEdit->date(), QTime(0, 0));
        // A last day of 2024-03-05 becomes 2024-03-06 00:00 less 1 ms, so 23:59:59.999. Stepping
        // the date instead of adding 24 hours also fits days on which the clocks change.
        f.to = QDateTime(toEdit->date().addDays(1), QTime(0, 0)).addMSecs(-1);
    }
    return f;
}

// Replaces the list but keeps the user's text. Clearing the box empties its edit field too, so the
// text is saved first and put back last, even if it is no longer among the names. The blank first
// entry lets the user go back to no filter.
void HistoryView::fillChoices(QComboBox* box, const QStringList& names) {
    const QString typed = box->currentText();
    filling_ = true;
    box->clear();
    box->addItem(QString());
    box->addItems(names);
    box->setCurrentText(typed);
    filling_ = false;
}

void HistoryView::reload() {
    // A delayed reload still pending would only repeat this one.
    reloadTimer_->stop();
    QString error;
    Catalogue* c = catalogue(&error);
    // Two readings are made. The unfiltered one supplies the choice lists and the total, so
    // filtering for one sample does not remove the others from the list; the filtered one fills
    // the table. Without a catalogue the first result is a failure, which is passed on as shown,
    // and c is not dereferenced.
    auto everything = c ? c->list() : CatalogueResult<std::vector<StoredRun>>::failure(error);
    auto shown = everything.ok() ? c->list(filter()) : everything;
    if (!shown.ok()) {
        // A connection that went away is made again at the next reading.
        catalogue_.reset();
        model->setRuns({});
        statusLine->setText(shown.error);
        updateTrend();
        return;
    }
    QSet<QString> samples, operators;
    for (const StoredRun& run : *everything.value) {
        samples.insert(run.document.sample);
        if (!run.document.operatorName.isEmpty())
            operators.insert(run.document.operatorName);
    }
    // A set holds each name once but in no useful order, so the names are sorted for the list,
    // ignoring case.
    const auto sortedNames = [](const QSet<QString>& set) {
        QStringList list(set.begin(), set.end());
        list.sort(Qt::CaseInsensitive);
        return list;
    };
    fillChoices(sampleBox, sortedNames(samples));
    fillChoices(operatorBox, sortedNames(operators));
    // Taken before the runs are moved into the model, after which the vector's size can no longer
    // be relied on.
    const auto count = shown.value->size();
    model->setRuns(std::move(*shown.value));
    statusLine->setText(QStringLiteral("%1 of %2 run(s) in %3")
                            .arg(count)
                            .arg(everything.value->size())
                            .arg(c->url().display()));
    // A model reset clears the selection without emitting selectionChanged, so the button and the
    // trend, which otherwise follow that signal, are updated here.
    openButton->setEnabled(false);
    updateTrend();
}

// The sample filter takes precedence over the selected run. The chart receives the model's runs,
// already narrowed by the filters, so its mean and limits describe those runs and not the sample's
// whole history.
void HistoryView::updateTrend() {
    QString sample = sampleBox->currentText().trimmed();
    if (sample.isEmpty())
        if (const auto run = selectedRun())
            sample = run->document.sample;
    trend->setRuns(sample, model->runs());
}

// Takes a row in display order and maps it through the proxy to the model's row. A row out of
// range gives nothing; otherwise the run is a copy, which stays valid after the next reload.
std::optional<StoredRun> HistoryView::runAt(int row) const {
    if (row < 0 || row >= sorted->rowCount())
        return std::nullopt;
    return model->run(sorted->mapToSource(sorted->index(row, 0)).row());
}

std::optional<StoredRun> HistoryView::selectedRun() const {
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? std::nullopt : runAt(rows.first().row());
}

// Shared by the button and by activating a row; without a selection it does nothing.
void HistoryView::openSelected() {
    if (const auto run = selectedRun())
        emit runOpened(*run);
}

void HistoryView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reading again at each show picks up runs stored while the dialog was hidden.
    reload();
}
