// SPDX-License-Identifier: MIT
// Remote control: the window serving the local API over a station of its
// own, against the simulated instrument over TCP on loopback. The station's
// runs show in the window with who started them, the window and the station
// never use the instrument at once, and a close stops a remote run.
#include "LoopbackApi.h"
#include "WindowTest.h"
#include "app/RemoteStation.h"
#include "gui/TeskorWidgets/RunProgress.h"
#include "measurement/SheetResistivity.h"
#include "measurement/remote/ApiToken.h"
#include "measurement/submodules/Correction.h"
#include "tests/support/WaitFor.h"
#include "views/MenuBar.h"
#include "views/settings/RemoteControlDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>

namespace {

using fpp::test::SimulatorProcess;
using fpp::test::waitFor;

// The instrument answers each reading after 50 ms: a long ramp lasts long
// enough to be looked at and stopped.
QStringList slowEthernetInstrument() {
    return {QStringLiteral("--no-serial"), QStringLiteral("--reading-time"),
            QStringLiteral("0.05")};
}

class RemoteControl : public WindowTest {
protected:
    // The window with remote control on a free loopback port, kept on from
    // an earlier session: served from the start.
    void openWithRemoteControl(const SimulatorProcess& sim) {
        port = closedTcpPort();
        QSettings settings;
        settings.setValue(QStringLiteral("RemoteControl/enabled"), true);
        settings.setValue(QStringLiteral("RemoteControl/port"), port);
        settings.sync();
        pointEthernetAt(sim);
        openWindow();
        pick(gui().connbox, QStringLiteral("Ethernet"));
        api = std::make_unique<LoopbackApi>(port);
    }

    // Edit > Remote Control Settings, changed by `edit`, then OK.
    void editSettings(const std::function<void(views::RemoteControlDialog&)>& edit) {
        window->menu_bar->remote_control_action->trigger();
        auto* dialog = window->findChild<views::RemoteControlDialog*>();
        ASSERT_TRUE(dialog);
        edit(*dialog);
        dialog->accept();
    }

    QLabel* statusLine() const {
        return window->statusBar()->findChild<QLabel*>(QStringLiteral("remoteControlStatus"));
    }

    // 0.1 V steps to 5 mA over the simulator's TCP link, not saved, on a
    // 20 x 15 mm sample at 1.27 mm spacing.
    static QJsonObject quickRun(const SimulatorProcess& sim, const QString& sample) {
        return {{"address", sim.tcpAddress()},
                {"connection", "Ethernet"},
                {"target", 5},
                {"vinc", 0.1},
                {"repeats", 2},
                {"spacing", 1.27},
                {"geometry", "Rectangular"},
                {"length", 20},
                {"width", 15},
                {"no-save", true},
                {"name", sample}};
    }
    // The correction of quickRun's sample, for the simulator to present.
    static QString presentedCorrection() {
        return QString::number(Correction::factor(1.27, QStringLiteral("Rectangular"), 25, 20, 15),
                               'g', 17);
    }
    // 0.01 V steps to 100 mA: a ramp the test ends.
    static QJsonObject slowRun(const SimulatorProcess& sim, const QString& sample) {
        QJsonObject settings = quickRun(sim, sample);
        settings["target"] = 100;
        settings["vinc"] = 0.01;
        return settings;
    }

    bool remoteRampUnderway(int points) {
        return waitFor([&] { return gui().ivcurve->data()->size() >= points; }, 20000);
    }
    bool remoteRunEnded() {
        return waitFor([&] { return !window->remoteStation().running(); }, 30000);
    }

    int port = 0;
    std::unique_ptr<LoopbackApi> api;
};

TEST_F(RemoteControl, TurnedOnInTheDialogServesStatusOnLoopbackAndOffStopsServing) {
    openWindow();
    EXPECT_FALSE(RemoteControlSettings::read().enabled) << "off until the user turns it on";
    EXPECT_TRUE(window->remoteOrigin().isEmpty());
    port = closedTcpPort();
    LoopbackApi client(port);
    EXPECT_TRUE(client.get(QStringLiteral("/api/v1/status")).refused) << "nothing listens yet";

    editSettings([&](views::RemoteControlDialog& dialog) {
        EXPECT_FALSE(dialog.enabledBox()->isChecked());
        EXPECT_EQ(dialog.addressEdit()->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(dialog.portBox()->value(), 8890);
        // Another address is reachable from other computers: the token.
        dialog.enabledBox()->setChecked(true);
        dialog.addressEdit()->setText(QStringLiteral("0.0.0.0"));
        EXPECT_TRUE(dialog.accessNote()->text().contains(QStringLiteral("must send the token")));
        dialog.addressEdit()->setText(QStringLiteral("127.0.0.1"));
        EXPECT_FALSE(dialog.accessNote()->text().contains(QStringLiteral("must send the token")));
        dialog.portBox()->setValue(port);
    });

    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    EXPECT_EQ(window->remoteOrigin(), origin);
    ASSERT_TRUE(statusLine());
    EXPECT_TRUE(statusLine()->isVisible());
    EXPECT_EQ(statusLine()->text(), QStringLiteral("Remote control on ") + origin);
    const LoopbackApi::Reply status = client.get(QStringLiteral("/api/v1/status"));
    ASSERT_EQ(status.status, 200) << qPrintable(status.error);
    EXPECT_FALSE(status.json.value(QStringLiteral("running")).toBool());
    EXPECT_TRUE(RemoteControlSettings::read().enabled);
    EXPECT_EQ(RemoteControlSettings::read().port, port);

    // The token's fingerprint is shown; the token itself goes to the clipboard.
    QString shown;
    editSettings([&](views::RemoteControlDialog& dialog) {
        shown = dialog.findChild<QLabel*>(QStringLiteral("fingerprint"))->text();
        dialog.copyTokenButton()->click();
        dialog.enabledBox()->setChecked(false);
    });
    QString error;
    const auto token = ApiToken::loadOrCreate(ApiToken::defaultPath(), &error);
    ASSERT_TRUE(token) << qPrintable(error);
    EXPECT_EQ(shown, QStringLiteral("Token fingerprint: ") + token->fingerprint());
    EXPECT_FALSE(shown.contains(QString::fromLatin1(token->secret())));
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(token->secret()));

    EXPECT_TRUE(window->remoteOrigin().isEmpty());
    EXPECT_FALSE(statusLine()->isVisible());
    // Its socket is closed: a new connection is refused.
    const LoopbackApi::Reply after = LoopbackApi(port, 5000).get(QStringLiteral("/api/v1/status"));
    EXPECT_TRUE(after.refused) << "served no longer: " << qPrintable(after.error);
    EXPECT_FALSE(RemoteControlSettings::read().enabled);
}

TEST_F(RemoteControl, APortInUseIsAWarningAndTheSettingStaysOff) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    openWindow();
    editSettings([&](views::RemoteControlDialog& dialog) {
        dialog.enabledBox()->setChecked(true);
        dialog.portBox()->setValue(taken.serverPort());
    });
    EXPECT_TRUE(gui().warningbox->text().startsWith(
        QStringLiteral("Remote control could not start on 127.0.0.1 port %1: ")
            .arg(taken.serverPort())))
        << qPrintable(gui().warningbox->text());
    EXPECT_TRUE(window->remoteOrigin().isEmpty());
    EXPECT_FALSE(statusLine()->isVisible());
    EXPECT_FALSE(RemoteControlSettings::read().enabled);
}

// Who started a run is named in the window's log: the token's fingerprint
// when the client sent it, a loopback client when it sent none.
TEST_F(RemoteControl, ARemoteRunShowsInTheWindowWithWhoStartedIt) {
    SimulatorProcess sim({QStringLiteral("--no-serial"), QStringLiteral("--geometry-factor"),
                          presentedCorrection()});
    // A token kept from before: the window reads it when it begins serving.
    QString error;
    const auto token = ApiToken::loadOrCreate(ApiToken::defaultPath(), &error);
    ASSERT_TRUE(token) << qPrintable(error);
    openWithRemoteControl(sim);
    struct Case {
        const char* sample;
        bool withToken;
        QString line;
    };
    const Case cases[] = {
        {"Anonymous", false, QStringLiteral("Remote run started by a loopback client")},
        {"Named", true, QStringLiteral("Remote run started by token ") + token->fingerprint()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        api->setToken(c.withToken ? token->secret() : QByteArray());
        const auto started =
            api->post(QStringLiteral("/api/v1/runs"), quickRun(sim, QString::fromLatin1(c.sample)));
        ASSERT_EQ(started.status, 201) << qPrintable(started.json.value("error").toString());
        ASSERT_TRUE(remoteRunEnded());
        ASSERT_TRUE(
            waitFor([&] { return log().contains(QStringLiteral("Measurement complete")); }, 5000));
        const int startedAt = log().indexOf(c.line);
        ASSERT_GE(startedAt, 0) << qPrintable(log().lines().join(QLatin1Char('\n')));
        EXPECT_EQ(log().colourAt(startedAt), QStringLiteral("b"));
        // The engine's own lines in their colours, after who started it.
        EXPECT_GT(log().indexOf(QStringLiteral("Measurement complete"), startedAt), startedAt);
        EXPECT_EQ(log().colourOf(QStringLiteral("Measurement complete")), QStringLiteral("g"));
        EXPECT_EQ(log().colourOf(QStringLiteral("Disconnected")), QStringLiteral("b"));
        // The I-V plot took every reading of the ramp; the sheet plot one a repeat.
        EXPECT_GE(gui().ivcurve->data()->size(), 3);
        EXPECT_EQ(gui().sheetcurve->data()->size(), 2);
        EXPECT_FALSE(window->progress->active());
        // The simulator presents the correction of the run's sample: its
        // true 100 ohm/sq is the result shown.
        EXPECT_EQ(gui().sheetresult->text(), QStringLiteral("100 \u03A9/square"));
        EXPECT_TRUE(gui().sheetstand->text().startsWith(QStringLiteral("\u00B1 ")));
        EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
        const auto run = api->get(QStringLiteral("/api/v1/runs/") +
                                  started.json.value(QStringLiteral("id")).toString());
        EXPECT_EQ(run.json.value(QStringLiteral("startedBy")).toString(),
                  c.withToken ? token->fingerprint() : QString());
    }
}

// While a remote run holds the instrument Measure starts nothing and says
// why; a close asks, stops the run and closes once the instrument is idle.
TEST_F(RemoteControl, MeasureWaitsForARemoteRunAndACloseStopsIt) {
    SimulatorProcess sim(slowEthernetInstrument());
    openWithRemoteControl(sim);
    ASSERT_TRUE(gui().gobtn->isEnabled());
    const auto started = api->post(QStringLiteral("/api/v1/runs"), slowRun(sim, "Slow"));
    ASSERT_EQ(started.status, 201) << qPrintable(started.json.value("error").toString());
    ASSERT_TRUE(remoteRampUnderway(2));
    EXPECT_TRUE(window->progress->active());

    const int commands = int(sim.commands().size());
    QTest::mouseClick(gui().gobtn, Qt::LeftButton);
    EXPECT_EQ(gui().warningbox->text(),
              QStringLiteral("A remote run is under way: Measure waits for its end"));
    EXPECT_FALSE(window->sr->isRunning());
    // Nor does a device search take the instrument's port from it.
    QTest::mouseClick(gui().addrrefresh, Qt::LeftButton);
    EXPECT_EQ(gui().warningbox->text(),
              QStringLiteral("A remote run is under way: the device search is not made; search "
                             "again after its end"));
    EXPECT_FALSE(window->searching());
    // A second client is refused while the run goes on.
    EXPECT_EQ(api->post(QStringLiteral("/api/v1/runs"), quickRun(sim, "Second")).status, 409);

    dialogs.yesNo = {false};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.asked.last(),
              QStringLiteral("Close?|A remote run is under way; stop it and close?"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->remoteStation().running());

    dialogs.yesNo = {true};
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->close()) << "closing once the run has ended";
    EXPECT_EQ(dialogs.asked.size(), 2) << "asked once";
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }, 30000));
    EXPECT_FALSE(window->remoteStation().running());
    EXPECT_GT(int(sim.commands().size()), commands);
    EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
    EXPECT_FALSE(log().contains(QStringLiteral("Measurement complete")));
}

TEST_F(RemoteControl, AnApiStartIsRefusedWhileTheWindowMeasuresAndAnApiStopStopsIt) {
    SimulatorProcess sim(slowEthernetInstrument());
    openWithRemoteControl(sim);
    configureShortRun(1);
    gui().itargetspin->setValue(100);
    gui().vincspin->setValue(0.01);
    gui().autono->setChecked(true);
    QTest::mouseClick(gui().gobtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return gui().ivcurve->data()->size() >= 2; }, 20000));

    const auto refused = api->post(QStringLiteral("/api/v1/runs"), quickRun(sim, "Refused"));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.json.value(QStringLiteral("error")).toString(),
              QStringLiteral("The window is measuring; wait for its run to end"))
        << qPrintable(QJsonDocument(refused.json).toJson());
    EXPECT_FALSE(window->remoteStation().running());
    // The status a client reads counts the window's own run.
    const auto status = api->get("/api/v1/status");
    EXPECT_TRUE(status.json.value(QStringLiteral("running")).toBool());
    EXPECT_FALSE(status.json.value(QStringLiteral("local")).toString().isEmpty());

    // A client's stop is honoured whoever measures, as Cancel is.
    EXPECT_EQ(api->post(QStringLiteral("/api/v1/stop")).status, 202);
    EXPECT_TRUE(window->sr->stop);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(log().colourOf(QStringLiteral("Stop asked for through the local API")),
              QStringLiteral("r"));
    EXPECT_TRUE(log().contains(QStringLiteral("Measurement stopped by user")));
    EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
    // Free again: the API's run starts.
    const auto started = api->post(QStringLiteral("/api/v1/runs"), quickRun(sim, "After"));
    EXPECT_EQ(started.status, 201);
    ASSERT_TRUE(remoteRunEnded());
}

} // namespace
