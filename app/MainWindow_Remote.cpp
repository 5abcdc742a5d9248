// SPDX-License-Identifier: MIT
// Remote control: the local API served by the window over a station of its
// own, the runs it starts shown as the window's own are (their messages and
// colours, warnings, progress and plots) with who started them, and the
// rule that the window and the station never use the instrument at once.
#include "app/Dialogs.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "app/WindowRemote.h"
#include "app/_version.h"
#include "gui/TeskorWidgets/RunProgress.h"
#include "measurement/InputLimits.h"
#include "presenters/MeasurementPresenter.h"
#include "views/MenuBar.h"
#include "views/settings/RemoteControlDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QStatusBar>
#include <algorithm>

namespace {

// The target current of the settings in amperes: the field's unit is the
// range's (mA for the first two, µA for the others).
double targetAmps(const ProfileSettings& settings) {
    // A range index outside 0 to 4 is brought to the nearest end before it subscripts the table: 7
    // reads entry 4, -1 reads entry 0.
    const int range = std::clamp(settings.rangeIndex, 0, 4);
    const bool milli =
        QString::fromUtf8(InputLimits::targetRanges[range].unit) == QLatin1String("mA");
    // Any unit other than "mA" counts as microamperes: a field value of 5 gives 0.005 A on a
    // milliampere range and 0.000005 A on the others.
    return settings.targetCurrent * (milli ? 1e-3 : 1e-6);
}

} // namespace

// The order matters: applyRemoteControl() at the end uses the station, the queue and the status
// label, so a server enabled in the stored settings can only start once remote_ and the label
// exist and initQueue() has run.
void MainWindow::initRemote() {
    // The station keeps both callbacks and asks them anew at each start, stop or status request,
    // so its answers follow the window's state of that moment.
    auto station = std::make_unique<RemoteStation>(
        QString::fromLatin1(fpp::version), [this] { return localBusy(); },
        [this] { return stopLocalForApi(); });
    connect(station.get(), &RemoteStation::runStarted, this, &MainWindow::remoteRunStarted);
    connect(station.get(), &RemoteStation::runEvent, this, &MainWindow::showRemoteEvent);
    connect(station.get(), &RemoteStation::runEnded, this, &MainWindow::remoteRunEnded);
    remote_ = std::make_shared<WindowRemote>(std::move(station));
    initQueue();
    remote_->statusLabel = new QLabel;
    remote_->statusLabel->setObjectName(QStringLiteral("remoteControlStatus"));
    // Hidden before it joins the status bar; applyRemoteControl() shows it only while a server is
    // listening.
    remote_->statusLabel->hide();
    statusBar()->addPermanentWidget(remote_->statusLabel);
    connect(menu_bar->remote_control_action, &QAction::triggered, this,
            &MainWindow::editRemoteControl);
    const RemoteControlSettings settings = RemoteControlSettings::read();
    if (settings.enabled)
        applyRemoteControl(settings);
}

RemoteStation& MainWindow::remoteStation() const {
    return remote_->station();
}

QString MainWindow::remoteOrigin() const {
    // Empty means that no server is listening, since applyRemoteControl() stores a server only
    // after listen() has succeeded.
    return remote_->server ? remote_->server->origin() : QString();
}

// One half of the rule that only one side uses the instrument; remoteBusy() is the other. The text
// reaches clients: RemoteStation::start() returns it as the refusal and status() reports it under
// "local". No value means the window leaves the instrument free.
std::optional<QString> MainWindow::localBusy() const {
    if (measurement_presenter->running())
        return QStringLiteral("The window is measuring; wait for its run to end");
    if (searching())
        return QStringLiteral("The window is searching for the instrument; wait for the search "
                              "to end");
    return std::nullopt;
}

// A client's stop reaches the window's own run as Cancel does; a run past
// its last measurement has nothing left to stop and ends by itself.
bool MainWindow::stopLocalForApi() {
    using Phase = presenters::MeasurementPresenter::Phase;
    if (measurement_presenter->phase() == Phase::Running && cancel_action->isEnabled()) {
        print_message(QStringLiteral("Stop asked for through the local API"), QStringLiteral("r"));
        cancel_action->trigger();
    }
    // The phase is read again after the trigger, so the answer tells whether the cancel took hold.
    // A second stop while the run is already stopping skips the trigger and still returns true;
    // with no run it returns false.
    return measurement_presenter->phase() == Phase::Stopping;
}

std::optional<QString> MainWindow::remoteBusy() const {
    // The search code asks this too, so a window whose remote_ is not made yet must count as free
    // instead of dereferencing null.
    if (remote_ && remote_->station().running())
        return QStringLiteral("A remote run is under way: Measure waits for its end");
    return std::nullopt;
}

void MainWindow::editRemoteControl() {
    if (findChild<views::RemoteControlDialog*>())
        return; // already open
    // The token is made here on first use: the dialog shows its fingerprint.
    QString problem;
    // A failed attempt leaves the token empty, so the next opening tries again; meanwhile the
    // reason is shown in the fingerprint's place.
    if (!remote_->token)
        remote_->token = ApiToken::loadOrCreate(ApiToken::defaultPath(), &problem);
    const bool haveToken = remote_->token.has_value();
    auto* dialog = new views::RemoteControlDialog(
        RemoteControlSettings::read(), haveToken ? remote_->token->fingerprint() : problem,
        haveToken, this);
    // Deletion on close also keeps the check at the top working: a dialog that was merely hidden
    // would still be found as a child, and the menu entry would do nothing from then on.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &views::RemoteControlDialog::copyTokenRequested, this, [this] {
        if (!remote_->token)
            return;
        QApplication::clipboard()->setText(QString::fromLatin1(remote_->token->secret()));
        print_message(QStringLiteral("The API token is on the clipboard"));
    });
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const RemoteControlSettings chosen = dialog->settings();
        const bool serving = remote_->server != nullptr;
        // Unchanged settings leave a running server alone, as applying them would take it down and
        // start it again. The second test lets the same settings through when the server's state
        // differs from them, as with "enabled" chosen while nothing is serving.
        if (chosen == RemoteControlSettings::read() && chosen.enabled == serving)
            return;
        // Written before they are applied: if the server cannot start, applyRemoteControl() writes
        // them again as disabled, and that later write must be the one that stays.
        chosen.write();
        applyRemoteControl(chosen);
    });
    // Returns at once; the choice arrives through the accepted handler above.
    dialog->open();
}

// Brings the server to the given settings and returns whether that worked; switching off counts as
// success. A running server is taken down first even if only the port changes, so that its address
// is free for the new one.
bool MainWindow::applyRemoteControl(const RemoteControlSettings& settings) {
    if (remote_->server) {
        remote_->server.reset();
        print_message(QStringLiteral("Remote control off"));
    }
    remote_->statusLabel->hide();
    if (!settings.enabled)
        return true;

    RemoteServer::Options options;
    options.address = settings.address;
    options.port = quint16(settings.port);
    // Only a loopback address goes without a compulsory token.
    options.access.tokenRequired = !settings.loopback();
    options.catalogueUrl = labCatalogueUrl();
    // A borrowed pointer: remote_ goes on owning the queue, which must outlive the server.
    options.queue = remote_->queue.get();
    // As fpp-server: the token when one is needed or kept already, so that
    // a loopback client may name itself with it.
    QString problem;
    // On loopback with no token file yet, nothing is created and the server gets an empty token.
    if (!remote_->token && (options.access.tokenRequired || QFile::exists(ApiToken::defaultPath())))
        remote_->token = ApiToken::loadOrCreate(ApiToken::defaultPath(), &problem);
    options.access.token = remote_->token;
    std::optional<QString> failure;
    // A token that could not be loaded stops the start only where one is required; on loopback the
    // server goes on without it. The address is checked next, and listen() is tried only when both
    // tests pass.
    if (options.access.tokenRequired && !remote_->token)
        failure = problem;
    else if (!settings.addressProblem().isEmpty())
        failure = settings.addressProblem();
    // Held locally until it listens, so that elsewhere a non-null remote_->server can be read as
    // "serving".
    std::unique_ptr<RemoteServer> server;
    if (!failure) {
        server = std::make_unique<RemoteServer>(remoteStation(), options);
        failure = server->listen();
    }
    if (failure) {
        server.reset();
        print_warning(QStringLiteral("Remote control could not start on %1 port %2: %3")
                          .arg(settings.address)
                          .arg(settings.port)
                          .arg(*failure));
        // Stored as disabled so that the next program start does not repeat the failing attempt;
        // address and port are kept for the dialog.
        RemoteControlSettings off = settings;
        off.enabled = false;
        off.write();
        return false;
    }
    remote_->server = std::move(server);
    const QString line = QStringLiteral("Remote control on ") + remote_->server->origin();
    remote_->statusLabel->setText(line);
    remote_->statusLabel->setToolTip(
        options.access.tokenRequired
            ? QStringLiteral("Clients must send the token (Edit > Remote Control Settings)")
            : QStringLiteral("Programs on this computer may start and stop runs"));
    remote_->statusLabel->show();
    print_message(line, QStringLiteral("b"));
    return true;
}

// Clears what the last run left before the new run's readings are drawn. The series are emptied
// one by one and their number stays, because showRemoteEvent() checks the plot index against it.
void MainWindow::remoteRunStarted(const QString&, const RunRequest& request) {
    clear_results();
    for (auto& series : remote_->xs)
        series.clear();
    for (auto& series : remote_->ys)
        series.clear();
    progress->begin(targetAmps(request.settings), request.settings.maxVoltage,
                    request.settings.repeats);
    print_message(RemoteStation::startedLine(request, remote_->queue->active()),
                  QStringLiteral("b"));
}

// Each event as the window shows its own run's signal of that kind.
void MainWindow::showRemoteEvent(const QJsonObject& event) {
    // Missing keys read as empty text or zero, and an event of an unknown type falls through every
    // branch without effect.
    const QString type = event.value(QStringLiteral("type")).toString();
    const QString text = event.value(QStringLiteral("text")).toString();
    if (type == QLatin1String("message")) {
        print_message(text, event.value(QStringLiteral("colour")).toString());
    } else if (type == QLatin1String("warning")) {
        print_warning(text);
    } else if (type == QLatin1String("note")) {
        print_message(text);
    } else if (type == QLatin1String("progress")) {
        const QString stage = event.value(QStringLiteral("stage")).toString();
        const int step = event.value(QStringLiteral("step")).toInt();
        if (stage == QLatin1String("ramp"))
            progress->rampStep(step, event.value(QStringLiteral("volts")).toDouble());
        else if (stage == QLatin1String("repeat"))
            progress->repeat(step, event.value(QStringLiteral("total")).toInt());
    } else if (type == QLatin1String("site")) {
        const QString outcome = event.value(QStringLiteral("outcome")).toString();
        // Gives, for example, "Map site 3 of 9 (A3): measured" in green; any other outcome is red.
        // Label and outcome go into one arg() call, so a "%4" inside a label is not taken for a
        // place to fill.
        print_message(QStringLiteral("Map site %1 of %2 (%3): %4")
                          .arg(event.value(QStringLiteral("index")).toInt())
                          .arg(event.value(QStringLiteral("count")).toInt())
                          .arg(event.value(QStringLiteral("label")).toString(), outcome),
                      outcome == QLatin1String("measured") ? QStringLiteral("g")
                                                           : QStringLiteral("r"));
    } else if (type == QLatin1String("reading")) {
        // The default of -1 makes an event without a plot number fail the range check below; a
        // default of 0 would draw it on the first plot.
        const int plot = event.value(QStringLiteral("plot")).toInt(-1);
        const int count = event.value(QStringLiteral("count")).toInt();
        if (plot < 0 || plot >= int(remote_->xs.size()) || count < 1)
            return;
        QVector<double>& xs = remote_->xs[std::size_t(plot)];
        QVector<double>& ys = remote_->ys[std::size_t(plot)];
        // A series that began again (the next repeat's ramp) is cut back.
        xs.resize(std::min(int(xs.size()), count - 1));
        // Count is the reading's position from 1. With 10 points held, count 11 keeps all 10 and
        // appends one; with 40 held, count 1 cuts to none and starts over. Both series are cut
        // alike, so x and y stay paired.
        ys.resize(xs.size());
        const QJsonValue x = event.value(QStringLiteral("x"));
        const QJsonValue y = event.value(QStringLiteral("y"));
        // JSON has no NaN, so a value that is not a number becomes NaN here. Leaving the point out
        // would put the series out of step with the count.
        xs.append(x.isDouble() ? x.toDouble() : qQNaN());
        ys.append(y.isDouble() ? y.toDouble() : qQNaN());
        plot_results(xs, ys, plot);
    }
}

// The results of a completed run, from its document: each repeat's sheet
// resistance and the sample's thickness, shown as the window shows its own.
void MainWindow::remoteRunEnded(const QString& id) {
    // Done for every end, whether or not there is a document with results to show.
    progress->end();
    const auto document = remoteStation().document(id);
    if (document) {
        QVector<double> sheet;
        for (const QJsonValue& repeat : document->value(QStringLiteral("repeats")).toArray()) {
            const QJsonValue value =
                repeat.toObject().value(QStringLiteral("sheet_resistance_ohm_sq"));
            // A repeat without a numeric value is left out: three repeats with one null show two
            // values.
            if (value.isDouble())
                sheet << value.toDouble();
        }
        const double thickness = document->value(QStringLiteral("settings"))
                                     .toObject()
                                     .value(QStringLiteral("thickness_m"))
                                     .toDouble();
        if (!sheet.isEmpty())
            display_results(sheet, thickness);
    }
    // Queued because this slot runs inside the station's end notification; the close must wait
    // until that has returned. It then passes through remoteMayClose() again, which allows it once
    // the run is over.
    if (remote_->closeAfterRun)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Returns true only when no remote run is under way. Even after a "yes" the answer is false: the
// close is put off, and remoteRunEnded() asks for it again.
bool MainWindow::remoteMayClose() {
    if (!remote_ || !remote_->station().running())
        return true;
    // Asked once: the close follows the run's end.
    if (remote_->closeAfterRun)
        return false;
    if (!dialogs_->askYesNo(this, QStringLiteral("Close?"),
                            QStringLiteral("A remote run is under way; stop it and close?")))
        return false;
    // Set before stop(), so that an end reported during that call already finds it. The queue is
    // paused first as well, or the stopped run's end could let its next item start and keep the
    // window open.
    remote_->closeAfterRun = true;
    remote_->queue->pauseAfterCurrent();
    remoteStation().stop();
    return false;
}
