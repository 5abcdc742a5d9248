// SPDX-License-Identifier: MIT
#include "views/queue/QueuePanel.h"

#include "measurement/queue/RunQueue.h"
#include "views/queue/QueueModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The buttons in their row, named for tests and the accessibility check.
struct ButtonRow {
    // A pointer to member names the field without an object, so one static table serves every
    // panel; the constructor applies it to its own instance.
    QPushButton* QueuePanel::*member;
    const char* name;
    const char* text;
    const char* tip;
};

} // namespace

// Builds the panel from top to bottom, then connects it. The buttons act on the queue, and the
// queue's changes come back through showState(), which alone decides what is enabled. All widgets
// must exist before the connections and the first showState(), as both use them without a null
// check.
QueuePanel::QueuePanel(RunQueue& queue, QWidget* parent) : QWidget(parent), queue_(queue) {
    setWindowTitle(tr("Queue"));
    auto* layout = new QVBoxLayout(this);

    banner_ = new QLabel;
    banner_->setObjectName(QStringLiteral("queueBanner"));
    banner_->setWordWrap(true);
    // Hidden explicitly, so that showing the panel does not show an empty banner; showWaiting()
    // brings it up.
    banner_->hide();
    layout->addWidget(banner_);

    // The model connects to the queue's changed signal in its constructor, ahead of the panel's
    // own connection below. Slots run in the order they were connected, so the rows are up to date
    // when showState() looks at them.
    model_ = new QueueModel(queue_, this);
    table_ = new QTableView;
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setAccessibleName(tr("Queued items"));
    layout->addWidget(table_, 1);

    auto* add = new QHBoxLayout;
    auto* addCurrent = new QPushButton(tr("Add Current Settings"));
    addCurrent->setObjectName(QStringLiteral("addCurrent"));
    addCurrent->setToolTip(
        tr("Queue a run with the main window's settings, sample name, operator and notes"));
    // The panel does not touch the queue for the two add buttons; it only passes the click on.
    connect(addCurrent, &QPushButton::clicked, this, &QueuePanel::addCurrentRequested);
    add->addWidget(addCurrent);
    addMap_ = new QPushButton(tr("Add Map\u2026"));
    addMap_->setObjectName(QStringLiteral("addMap"));
    addMap_->setToolTip(
        tr("Queue a map of the main window's sample, placed site by site by a stage command"));
    connect(addMap_, &QPushButton::clicked, this, &QueuePanel::addMapRequested);
    add->addWidget(addMap_);
    add->addStretch(1);
    layout->addLayout(add);

    static const ButtonRow buttons[] = {
        {&QueuePanel::up_, "up", "Up", "Run the selected item earlier"},
        {&QueuePanel::down_, "down", "Down", "Run the selected item later"},
        {&QueuePanel::remove_, "remove", "Remove", "Take the selected item out of the queue"},
        {&QueuePanel::runAll_, "runAll", "Run All", "Run every waiting item, one after another"},
        {&QueuePanel::pause_, "pause", "Pause After Current",
         "Let the item under way finish, then start nothing further"},
        {&QueuePanel::skip_, "skip", "Skip",
         "Leave the selected item out; one under way is stopped"},
    };
    auto* row = new QHBoxLayout;
    // The table's order is the order from left to right. Each button is stored in its field here,
    // and its object name is what button() finds it by.
    for (const ButtonRow& b : buttons) {
        auto* button = new QPushButton(tr(b.text));
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(tr(b.tip));
        row->addWidget(button);
        this->*b.member = button;
    }
    row->addStretch(1);
    layout->addLayout(row);

    stopOnFailure_ = new QCheckBox(tr("Stop queue when an item fails"));
    // Set before toggled is connected, so the queue's own value is not written back to it.
    stopOnFailure_->setChecked(queue_.stopOnFailure());
    layout->addWidget(stopOnFailure_);
    problem_ = new QLabel;
    problem_->setObjectName(QStringLiteral("queueProblem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #c01c28"));
    problem_->hide();
    layout->addWidget(problem_);

    connect(up_, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveSelected(+1); });
    connect(remove_, &QPushButton::clicked, this, [this] {
        // remove() returns false when it refuses; the button is disabled for a running item, but
        // the item may have started in the meantime.
        if (!queue_.remove(selectedId()))
            showProblem(tr("An item under way cannot be removed: skip it"));
    });
    connect(runAll_, &QPushButton::clicked, this, [this] {
        // Clears an earlier message before the new run.
        showProblem(QString());
        queue_.runAll();
    });
    connect(pause_, &QPushButton::clicked, this, [this] { queue_.pauseAfterCurrent(); });
    connect(skip_, &QPushButton::clicked, this, [this] { queue_.skip(selectedId()); });
    connect(stopOnFailure_, &QCheckBox::toggled, this,
            [this](bool stop) { queue_.setStopOnFailure(stop); });
    connect(&queue_, &RunQueue::changed, this, &QueuePanel::showState);
    // The selection model exists only since setModel() above. Another setModel() would bring a new
    // one, and this connection would have to be made again.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QueuePanel::showState);
    // The model is reset at every change: the selection is lost with it.
    connect(model_, &QAbstractItemModel::modelReset, this, &QueuePanel::showState);
    showState();
}

QString QueuePanel::waitingLine(int count) {
    return count == 1
               ? QStringLiteral("1 queued item waiting \u2014 Run All to resume")
               : QStringLiteral("%1 queued items waiting \u2014 Run All to resume").arg(count);
}

// Shown only for a count above zero while the queue is idle. showState() hides the banner once the
// queue is active but never shows it again, so that takes another call of this.
void QueuePanel::showWaiting(int count) {
    banner_->setText(waitingLine(count));
    banner_->setVisible(count > 0 && !queue_.active());
}

void QueuePanel::showProblem(const QString& text) {
    problem_->setText(text);
    problem_->setVisible(!text.isEmpty());
}

// Searches the children by object name, such as "up" or "addCurrent"; null when no button has that
// name.
QPushButton* QueuePanel::button(const char* objectName) const {
    return findChild<QPushButton*>(QString::fromLatin1(objectName));
}

void QueuePanel::selectRow(int row) {
    table_->selectRow(row);
}

// Rows are selected whole and one at a time, so the first is the only one; empty without a
// selection.
QString QueuePanel::selectedId() const {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : model_->idAt(rows.first().row());
}

// The id is taken before the move because the model's reset clears the selection, and the row is
// then looked up again by that id.
void QueuePanel::moveSelected(int by) {
    const QString id = selectedId();
    const int row = model_->rowOf(id);
    if (row < 0)
        return;
    // Kept within the table: in five rows, row 4 moved by +1 stays 4, which equals the old row and
    // ends the call, while row 2 goes to 3. A row was found, so there is at least one and the
    // upper bound is not negative.
    const int to = std::clamp(row + by, 0, model_->rowCount() - 1);
    if (to == row || !queue_.move(id, to))
        return;
    // The same item stays selected in its new place.
    selectRow(model_->rowOf(id));
}

// Derives every button's state from the queue and the selection. Right after a reset nothing is
// selected, so the four buttons for a selected item are disabled until a row is picked again.
void QueuePanel::showState() {
    const QString id = selectedId();
    const QueueItem* item = id.isEmpty() ? nullptr : queue_.item(id);
    const int row = model_->rowOf(id);
    const bool anyWaiting =
        std::any_of(queue_.items().begin(), queue_.items().end(),
                    [](const QueueItem& i) { return i.state == QueueItem::State::Waiting; });
    // With three rows, the first can only go down, the last only up and the middle one both ways.
    up_->setEnabled(item && row > 0);
    down_->setEnabled(item && row >= 0 && row < model_->rowCount() - 1);
    remove_->setEnabled(item && item->state != QueueItem::State::Running);
    skip_->setEnabled(item && item->pending());
    // Run All and Pause are never enabled together: one needs an idle queue with something
    // waiting, the other an active one.
    runAll_->setEnabled(!queue_.active() && anyWaiting);
    pause_->setEnabled(queue_.active());
    if (queue_.active())
        banner_->hide();
    // Follows changes made elsewhere. A check box emits toggled only when its state really
    // changes, so this does not go round in circles with setStopOnFailure().
    stopOnFailure_->setChecked(queue_.stopOnFailure());
}
