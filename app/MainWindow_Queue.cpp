// SPDX-License-Identifier: MIT
// The run queue: kept in the profile folder, read back at start without
// starting, run on the window's station one item after another, shown and
// changed in the Queue window, and the same queue the local API drives.
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "app/WindowRemote.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SettingsProfile.h"
#include "measurement/request/RunOptions.h"
#include "views/MenuBar.h"
#include "views/queue/QueueMapDialog.h"
#include "views/queue/QueuePanel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace {
constexpr char queueFile[] = "Queue.json";
// The plan last queued and the station's stage command, kept with the
// window's settings.
const QString mapPlanKey = QStringLiteral("Queue/map_plan");
const QString stageCommandKey = QStringLiteral("Queue/stage_command");

int waitingItems(const RunQueue& queue) {
    return int(std::count_if(queue.items().begin(), queue.items().end(), [](const QueueItem& item) {
        return item.state == QueueItem::State::Waiting;
    }));
}
} // namespace

void MainWindow::initQueue() {
    const QString file =
        QDir(SettingsProfile::profileFolder()).filePath(QString::fromLatin1(queueFile));
    remote_->queue = std::make_unique<RunQueue>(remoteStation(), file);
    remoteStation().setSiteCommand(QSettings().value(stageCommandKey).toString());
    connect(remote_->queue.get(), &RunQueue::message, this,
            [this](const QString& text) { print_message(text); });
    // Read (and held for this window) only where a queue was kept: a window
    // that never queues leaves the profile folder as it was.
    if (QFileInfo::exists(file))
        if (const auto problem = remote_->queue->load())
            print_warning(*problem);
    // A queue read back never starts by itself.
    if (const int waiting = waitingItems(*remote_->queue); waiting > 0)
        print_message(QueuePanel::waitingLine(waiting), QStringLiteral("b"));
    // A queue that waited for the window's run or search goes on after it.
    connect(sr, &SheetResistivity::finished, this, [this] { remoteStation().localFreed(); });
    connect(this, &MainWindow::searchFinished, this, [this] { remoteStation().localFreed(); });
    connect(menu_bar->queue_action, &QAction::triggered, this, &MainWindow::show_queue);
}

RunQueue& MainWindow::runQueue() const {
    return *remote_->queue;
}

QueuePanel* MainWindow::queuePanel() const {
    return remote_->panel;
}

void MainWindow::show_queue() {
    if (!remote_->panel) {
        remote_->panel = new QueuePanel(*remote_->queue, this);
        remote_->panel->setWindowFlag(Qt::Window);
        connect(remote_->panel, &QueuePanel::addCurrentRequested, this,
                &MainWindow::addCurrentSettingsToQueue);
        connect(remote_->panel, &QueuePanel::addMapRequested, this, &MainWindow::askMapForQueue);
        remote_->panel->showWaiting(waitingItems(*remote_->queue));
        remote_->panel->resize(720, 360);
    }
    remote_->panel->show();
    remote_->panel->raise();
    remote_->panel->activateWindow();
}

RunRequest MainWindow::currentRunRequest() {
    // A number still being typed counts, as at Measure.
    gui->rangeguard->commitAll();
    RunRequest request;
    request.settings = currentSettings();
    request.address = gui->addrbox->currentText();
    request.search = request.address.isEmpty();
    request.save = gui->autoyes->isChecked();
    request.sample = gui->subline->text();
    request.operatorName = gui->operatorline->text().trimmed();
    request.notes = gui->notesline->text().trimmed();
    request.catalogueUrl = labCatalogueUrl();
    return request;
}

void MainWindow::addCurrentSettingsToQueue() {
    addToQueue(currentRunRequest());
}

void MainWindow::askMapForQueue() {
    if (findChild<QueueMapDialog*>())
        return; // already open
    auto* dialog = new QueueMapDialog(QSettings().value(mapPlanKey, QStringLiteral("5")).toString(),
                                      QSettings().value(stageCommandKey).toString(),
                                      remote_->panel ? static_cast<QWidget*>(remote_->panel)
                                                     : static_cast<QWidget*>(this));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { addMapToQueue(dialog->plan(), dialog->stageCommand()); });
    dialog->open();
}

void MainWindow::addMapToQueue(const QString& plan, const QString& stageCommand) {
    QSettings settings;
    settings.setValue(mapPlanKey, plan);
    settings.setValue(stageCommandKey, stageCommand);
    remoteStation().setSiteCommand(stageCommand);
    RunRequest request = currentRunRequest();
    MapCommand::Options map;
    map.plan = plan;
    request.map = map;
    addToQueue(request);
}

void MainWindow::addToQueue(const RunRequest& request) {
    const QueueItem::Kind kind = request.map ? QueueItem::Kind::Map : QueueItem::Kind::Run;
    const RunQueue::Added added = remote_->queue->add(kind, RunOptions::members(request),
                                                      QString::fromLatin1(RunQueue::addedByWindow));
    if (remote_->panel)
        remote_->panel->showProblem(added.error);
    // The queue's own message says what was added.
    if (!added.error.isEmpty())
        print_warning(QStringLiteral("Not queued: ") + added.error);
}
