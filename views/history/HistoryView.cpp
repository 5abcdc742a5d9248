// SPDX-License-Identifier: MIT
#include "views/history/HistoryView.h"

#include "views/history/CatalogueReader.h"
#include "views/history/NaturalOrder.h"
#include "views/history/RunTableModel.h"
#include "views/history/TrendChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

// Typing in a filter box reads the catalogue once the typing pauses.
constexpr int reloadDelayMs = 300;
// The date boxes start out spanning this many days back from today, but they limit nothing until
// the "From" box is ticked.
constexpr int defaultDays = 30;

// The box is a free text filter with suggestions: NoInsert keeps Enter from adding the typed text
// to the list, and the width follows a fixed 12 characters, so a long name cannot stretch the
// filter row.
QComboBox* newNameBox(const QString& accessibleName, const QString& placeholder, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    box->setAccessibleName(accessibleName);
    box->lineEdit()->setPlaceholderText(placeholder);
    box->lineEdit()->setClearButtonEnabled(true);
    return box;
}

// Starts disabled to match the unticked "From" box; the toggled handler in connectFilters enables
// it.
QDateEdit* newDateEdit(const QString& accessibleName, const QDate& date, QWidget* parent) {
    auto* edit = new QDateEdit(date, parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setAccessibleName(accessibleName);
    edit->setEnabled(false);
    return edit;
}

} // namespace

// The order of the steps matters: the splitter takes the table made by buildTable, and
// connectFilters needs both the boxes made by buildFilterRow and the reload timer. Nothing is read
// here; the first reading comes with showEvent.
HistoryView::HistoryView(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("History"));
    setSizeGripEnabled(true);

    reader_ = new CatalogueReader(this);
    connect(reader_, &CatalogueReader::pageRead, this, &HistoryView::pageRead);
    buildTable();
    trend = new TrendChart(this);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(table);
    splitter->addWidget(trend);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    banner = new QLabel(this);
    banner->setWordWrap(true);
    banner->setAccessibleName(QStringLiteral("Lab catalogue"));
    banner->setStyleSheet(QStringLiteral("QLabel { background: #fff4ce; color: #4a3b00; border: "
                                         "1px solid #d9b300; padding: 6px; }"));
    banner->hide();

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
    layout->addWidget(banner);
    layout->addWidget(splitter, 1);
    layout->addWidget(statusLine);
    layout->addWidget(buttons);

    reloadTimer_ = new QTimer(this);
    // Starting a running timer begins its interval again, so keystrokes 100 ms apart lead to one
    // reading, 300 ms after the last of them.
    reloadTimer_->setSingleShot(true);
    reloadTimer_->setInterval(reloadDelayMs);
    connect(reloadTimer_, &QTimer::timeout, this, &HistoryView::reload);
    connectFilters();
    resize(900, 640);
}

HistoryView::~HistoryView() = default;

void HistoryView::buildTable() {
    model = new RunTableModel(this);
    sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(model);
    // The proxy compares the values the model gives under this role, not the texts displayed.
    sorted->setSortRole(RunTableModel::sortRole);

    table = new QTreeView(this);
    table->setModel(sorted);
    table->setAccessibleName(QStringLiteral("Runs"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view take one row's height for all rows instead of measuring each, which matters
    // once thousands of runs are loaded.
    table->setUniformRowHeights(true);
    table->setAllColumnsShowFocus(true);
    table->setSortingEnabled(true);
    table->sortByColumn(RunTableModel::Time, Qt::DescendingOrder);
    table->header()->setStretchLastSection(true);
    table->header()->setSectionResizeMode(QHeaderView::Interactive);
    table->header()->setSortIndicatorShown(true);
    // Enter opens the run here, once: the key goes no further (to the
    // dialog's buttons).
    table->installEventFilter(this);
    // The view's indexes belong to the sorting proxy and must be mapped to the source before the
    // model is asked. A row without a run of its own opens nothing.
    connect(table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (model->runOf(sorted->mapToSource(index)))
            openSelected();
    });
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        openButton->setEnabled(selectedRun().has_value());
        updateTrend();
    });
    connect(model, &RunTableModel::moreWanted, this, [this] { readMore(pageSize); });
    // Sorted by anything but the newest first, the order holds only over all
    // the matching runs.
    connect(table->header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                if (column != RunTableModel::Time || order != Qt::DescendingOrder)
                    readRest();
            });
}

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
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(sampleLabel), static_cast<QWidget*>(sampleBox),
                       static_cast<QWidget*>(operatorLabel), static_cast<QWidget*>(operatorBox),
                       static_cast<QWidget*>(dateCheck), static_cast<QWidget*>(fromEdit),
                       static_cast<QWidget*>(toLabel), static_cast<QWidget*>(toEdit)})
        grid->addWidget(w, 0, column++);
    // The eight filter widgets fill columns 0 to 7, the empty column 8 takes the spare width, and
    // so "Refresh" lands in column 9 at the right edge.
    grid->setColumnStretch(column++, 1);
    grid->addWidget(refreshButton, 0, column);
    return row;
}

void HistoryView::connectFilters() {
    // Shared by all the filter signals. While fillChoices rewrites a box, filling_ holds the timer
    // back, since those changes are not the user's.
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
    // Skips the typing delay; reload also stops a timer still pending, so the same filters are not
    // read twice.
    connect(refreshButton, &QPushButton::clicked, this, &HistoryView::reload);
}

// Unchanged addresses return early, because passing them on would make the reader drop its open
// connections and forget that the lab was away. A hidden view only stores the addresses, as
// showing it reads anyway.
void HistoryView::setCatalogueUrls(const QString& url, const QString& localUrl) {
    if (url == url_ && localUrl == localUrl_)
        return;
    url_ = url;
    localUrl_ = localUrl;
    // The reader serves requests in order, so the new addresses are in force before the reload
    // below is served.
    reader_->setUrls(url_, localUrl_);
    if (isVisible())
        reload();
}

RunFilter HistoryView::filter() const {
    RunFilter f;
    f.sample = sampleBox->currentText().trimmed();
    f.operatorName = operatorBox->currentText().trimmed();
    if (dateCheck->isChecked()) {
        // Whole days in the station's time: from the first day's start to
        // the last moment of the last day.
        f.from = QDateTime(fromEdit->date(), QTime(0, 0));
        // Going through the next midnight includes the whole last day: a "to" date of 2024-03-05
        // gives 2024-03-05 23:59:59.999.
        f.to = QDateTime(toEdit->date().addDays(1), QTime(0, 0)).addMSecs(-1);
    }
    return f;
}

// Replaces the suggestions and keeps what the user typed, even when it is not among the names. The
// list is taken by value because it is sorted in place.
void HistoryView::fillChoices(QComboBox* box, QStringList names) {
    NaturalOrder::sort(names);
    const QString typed = box->currentText();
    // Without this flag, clearing and restoring the text would start the reload timer, and each
    // answer could then ask for another reading.
    filling_ = true;
    box->clear();
    // The empty first entry lets the user pick "no filter" from the list.
    box->addItem(QString());
    box->addItems(names);
    box->setCurrentText(typed);
    filling_ = false;
}

// May be called while another reading is under way: the new ticket replaces the old one, and
// pageRead drops the earlier answer when it comes. The answer is queued to this thread, so ticket_
// is set before it can arrive.
void HistoryView::reload() {
    reloadTimer_->stop();
    reading_ = true;
    ticket_ = reader_->read(filter(), 0, firstPageSize);
    statusLine->setText(QStringLiteral("Reading the catalogue\u2026"));
}

// Appends to the present listing, one reading at a time; it does nothing while another is awaited
// or when all matching runs are loaded.
void HistoryView::readMore(int count) {
    if (reading_ || count <= 0 || model->loaded() >= model->matching())
        return;
    reading_ = true;
    model->setFetching(true);
    // Uses the filter of the runs shown, not the one in the boxes, which may have been edited
    // since; pages of two filters would otherwise mix. The count already loaded is the offset of
    // the next page.
    ticket_ = reader_->read(listed_, model->loaded(), count);
}

// Asks for everything missing in one reading, not in steps of pageSize: with 2600 matching and 100
// loaded it asks for 2500. The clamp keeps the 64-bit difference within the int that readMore
// takes.
void HistoryView::readRest() {
    readMore(int(
        std::min<qint64>(model->matching() - model->loaded(), std::numeric_limits<int>::max())));
}

// Takes in the answer to the latest request. A first page replaces the listing with its counts and
// choices, while a later one only adds runs.
void HistoryView::pageRead(const CataloguePage& page) {
    if (page.ticket != ticket_)
        return; // asked for before the filters changed
    // Cleared before the readRest at the end, which readMore would refuse while a reading is under
    // way.
    reading_ = false;
    if (!page.ok()) {
        // A later page that fails also empties the table, so an error never stands beside a
        // partial listing.
        model->setRuns({});
        banner->hide();
        statusLine->setText(page.error);
        openButton->setEnabled(false);
        updateTrend();
        return;
    }
    if (page.offset == 0) {
        // Kept from the answer, so the later pages repeat exactly the filter this listing was read
        // with.
        listed_ = page.filter;
        total_ = page.total;
        source_ = page.source;
        fillChoices(sampleBox, page.samples);
        fillChoices(operatorBox, page.operators);
        model->setRuns(page.runs, page.matching);
        // Columns fitted to the first screenful (the header's own fitting
        // would measure every row at every page).
        for (int column = 0; column < RunTableModel::ColumnCount - 1; ++column)
            table->resizeColumnToContents(column);
        showBanner(page);
        // A model reset clears the selection without emitting selectionChanged, so the button has
        // to be disabled here.
        openButton->setEnabled(false);
    } else {
        // Later pages carry no counts or choices, so those of the first page stay in force. Their
        // offset is not 0, so they do not set off readRest again.
        model->appendRuns(page.runs);
    }
    showStatus();
    updateTrend();
    // The chart of one sample and its limits stand on all of its runs.
    if (page.offset == 0 && !listed_.sample.isEmpty())
        readRest();
}

void HistoryView::showStatus() {
    // The source goes in last, so a "%1" within its text is not taken for a placeholder.
    QString text =
        QStringLiteral("%1 of %2 run(s) in %3").arg(model->matching()).arg(total_).arg(source_);
    // With 250 matching of 4000 and 100 loaded, the line says "250 of 4000 run(s)" and adds that
    // the newest 100 are read.
    if (model->loaded() < model->matching())
        text += QStringLiteral("; the newest %1 read, more as you scroll").arg(model->loaded());
    statusLine->setText(text);
}

// Called for each first page, so the banner disappears once a new listing comes from the lab
// catalogue again.
void HistoryView::showBanner(const CataloguePage& page) {
    banner->setVisible(page.fromLocal());
    if (!page.fromLocal())
        return;
    // The three texts go into one arg() call, which replaces all places in a single pass; a
    // percent sign in the error text stays as it is.
    banner->setText(
        QStringLiteral("The lab catalogue cannot be reached (since %1), so this station's own "
                       "runs are listed, from %2. Runs measured meanwhile are sent to the lab "
                       "catalogue when it answers again.\n%3")
            .arg(page.labAwaySince.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), page.source,
                 page.labProblem));
}

// The text in the sample box goes before the selected run's sample. Run again after every page,
// because the chart is given only the runs loaded so far.
void HistoryView::updateTrend() {
    QString sample = sampleBox->currentText().trimmed();
    if (sample.isEmpty())
        if (const auto run = selectedRun())
            sample = run->document.sample;
    trend->setRuns(sample, model->runs());
}

// The row counts in the proxy's current order, top level only. The run is returned as a copy, so
// the caller can keep it after the model is refilled.
std::optional<StoredRun> HistoryView::runAt(int row) const {
    if (row < 0 || row >= sorted->rowCount())
        return std::nullopt;
    const StoredRun* run = model->runOf(sorted->mapToSource(sorted->index(row, 0)));
    return run ? std::optional<StoredRun>(*run) : std::nullopt;
}

// Empty when nothing is selected or the selected row has no run of its own; openButton is enabled
// by the same test.
std::optional<StoredRun> HistoryView::selectedRun() const {
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    const StoredRun* run = model->runOf(sorted->mapToSource(rows.first()));
    return run ? std::optional<StoredRun>(*run) : std::nullopt;
}

void HistoryView::openSelected() {
    if (const auto run = selectedRun())
        emit runOpened(*run);
}

bool HistoryView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex current = table->currentIndex();
            // On a map's row Enter unfolds or folds the sites instead of opening the run.
            // Expansion belongs to the index in column 0, whichever column has the focus.
            if (model->isMap(sorted->mapToSource(current)))
                table->setExpanded(current.siblingAtColumn(0),
                                   !table->isExpanded(current.siblingAtColumn(0)));
            else
                openSelected();
            // Consumed even when no run was opened, so Enter in the table cannot press a dialog
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reading at each showing picks up runs stored, and addresses set, while the view was hidden.
void HistoryView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reload();
}
