// SPDX-License-Identifier: MIT
// The Queue window over the window's run queue, against the simulated
// instrument over TCP on loopback: the current settings queued, reordered
// and run to the end one after another, and a queue read back at start-up
// waiting for Run All.
#include "LoopbackApi.h"
#include "WindowTest.h"
#include "app/RemoteStation.h"
#include "measurement/queue/RunQueue.h"
#include "measurement/submodules/Correction.h"
#include "tests/support/MappedWafer.h"
#include "tests/support/WaitFor.h"
#include "views/MenuBar.h"
#include "views/queue/QueueMapDialog.h"
#include "views/queue/QueueModel.h"
#include "views/queue/QueuePanel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <cmath>

namespace {

using fpp::test::SimulatorProcess;
using fpp::test::waitFor;

// The simulator presents the correction the window computes for its
// default sample (20 x 15 mm at 1.27 mm spacing): its true 100 Ω/square
// is what each queued run must find.
QString presentedCorrection() {
    return QString::number(Correction::factor(1.27, QStringLiteral("Rectangular"), 25, 20, 15), 'g',
                           17);
}

class QueueWindow : public WindowTest {
protected:
    void openOverEthernet(const SimulatorProcess& sim) {
        pointEthernetAt(sim);
        openWindow();
        pick(gui().connbox, QStringLiteral("Ethernet"));
    }
    QueuePanel& panel() {
        if (!window->queuePanel())
            window->menu_bar->queue_action->trigger();
        return *window->queuePanel();
    }
    QString cell(int row, int column) {
        return panel().model()->index(row, column).data().toString();
    }
    QStringList samples() {
        QStringList out;
        for (const QueueItem& item : window->runQueue().items())
            out << item.sample;
        return out;
    }
    void addSample(const QString& name) {
        gui().subline->setText(name);
        panel().button("addCurrent")->click();
    }
};

TEST_F(QueueWindow, AddsTheCurrentSettingsReordersAndRunsTwoItemsToTheEnd) {
    SimulatorProcess sim({QStringLiteral("--no-serial"), QStringLiteral("--geometry-factor"),
                          presentedCorrection()});
    openOverEthernet(sim);
    configureShortRun(2);
    gui().operatorline->setText(QStringLiteral("Ada"));
    addSample(QStringLiteral("Queue A"));
    addSample(QStringLiteral("Queue B"));
    ASSERT_EQ(samples(), (QStringList{"Queue A", "Queue B"}));
    const QueueItem& first = window->runQueue().items().front();
    EXPECT_EQ(first.options.value(QStringLiteral("target")).toDouble(), 5);
    EXPECT_EQ(first.options.value(QStringLiteral("vinc")).toDouble(), 0.1);
    EXPECT_EQ(first.options.value(QStringLiteral("repeats")).toInt(), 2);
    EXPECT_EQ(first.options.value(QStringLiteral("operator")).toString(), QStringLiteral("Ada"));
    EXPECT_EQ(cell(0, QueueModel::Sample), QStringLiteral("Queue A"));
    EXPECT_EQ(cell(0, QueueModel::State), QStringLiteral("Waiting"));
    EXPECT_EQ(cell(0, QueueModel::AddedBy), QStringLiteral("this window"));
    EXPECT_FALSE(window->remoteStation().running()) << "adding starts nothing";

    // B first: Up on the second row; Up stays off on the first.
    panel().selectRow(1);
    ASSERT_TRUE(panel().button("up")->isEnabled());
    panel().button("up")->click();
    EXPECT_EQ(samples(), (QStringList{"Queue B", "Queue A"}));
    EXPECT_EQ(cell(0, QueueModel::Sample), QStringLiteral("Queue B"));
    EXPECT_FALSE(panel().button("up")->isEnabled()) << "the moved item stays selected, first";
    EXPECT_TRUE(panel().button("down")->isEnabled());

    panel().button("runAll")->click();
    EXPECT_TRUE(window->runQueue().active());
    EXPECT_TRUE(panel().button("pause")->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !window->runQueue().active(); }, 60000))
        << qPrintable(log().lines().join(QLatin1Char('\n')));
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, QueueModel::State), QStringLiteral("Done"));
        EXPECT_TRUE(cell(row, QueueModel::Result).startsWith(QStringLiteral("100 \u03A9/square")))
            << qPrintable(cell(row, QueueModel::Result));
    }
    // One after the other, in the queue's order, each recorded as a run.
    const int b = log().indexOf(QStringLiteral("Queue: started item 1 of 2 (Queue B)"));
    const int a = log().indexOf(QStringLiteral("Queue: started item 2 of 2 (Queue A)"));
    ASSERT_GE(b, 0) << qPrintable(log().lines().join(QLatin1Char('\n')));
    EXPECT_GT(a, b);
    EXPECT_EQ(log().count(QStringLiteral("Queued run started")), 2);
    EXPECT_GT(log().indexOf(QStringLiteral("Measurement complete"), b), b);
    EXPECT_GT(log().indexOf(QStringLiteral("Measurement complete"), a), a);
    EXPECT_TRUE(log().contains(QStringLiteral("Queue: finished")));
    for (const char* sample : {"Queue A", "Queue B"})
        EXPECT_FALSE(readFile(saveDir->filePath(QString::fromLatin1(sample) +
                                                QStringLiteral(" Sheet-resistance.csv")))
                         .isEmpty())
            << sample;
    EXPECT_FALSE(panel().button("pause")->isEnabled());
    EXPECT_FALSE(panel().button("runAll")->isEnabled()) << "nothing left waiting";
    EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
}

// The queue is written as it changes; a window opened on it later shows its
// items waiting and starts none of them until Run All.
TEST_F(QueueWindow, AQueueWrittenThenReadBackWaitsForRunAll) {
    SimulatorProcess sim({QStringLiteral("--no-serial")});
    openOverEthernet(sim);
    configureShortRun(1);
    addSample(QStringLiteral("Kept 1"));
    addSample(QStringLiteral("Kept 2"));
    addSample(QStringLiteral("Kept 3"));
    panel().selectRow(1);
    panel().button("remove")->click();
    panel().stopOnFailureBox()->setChecked(true);
    EXPECT_FALSE(panel().banner()->isVisible()) << "nothing was read back";
    destroyWindow();

    openOverEthernet(sim);
    EXPECT_EQ(samples(), (QStringList{"Kept 1", "Kept 3"}));
    const QString line = QStringLiteral("2 queued items waiting \u2014 Run All to resume");
    EXPECT_TRUE(log().contains(line)) << qPrintable(log().lines().join(QLatin1Char('\n')));
    for (const QueueItem& item : window->runQueue().items())
        EXPECT_EQ(item.state, QueueItem::State::Waiting);
    EXPECT_FALSE(window->runQueue().active());
    EXPECT_FALSE(window->remoteStation().running());
    EXPECT_TRUE(panel().stopOnFailureBox()->isChecked());
    panel().show();
    EXPECT_TRUE(panel().banner()->isVisible());
    EXPECT_EQ(panel().banner()->text(), line);
    EXPECT_TRUE(panel().button("runAll")->isEnabled());

    panel().button("runAll")->click();
    EXPECT_FALSE(panel().banner()->isVisible());
    ASSERT_TRUE(waitFor([&] { return !window->runQueue().active(); }, 60000));
    EXPECT_EQ(cell(0, QueueModel::State), QStringLiteral("Done"));
    EXPECT_EQ(cell(1, QueueModel::State), QStringLiteral("Done"));
}

// The API and the Queue window show one queue: what either adds, both list.
TEST_F(QueueWindow, TheApiAndTheWindowShareOneQueue) {
    SimulatorProcess sim({QStringLiteral("--no-serial")});
    const int port = closedTcpPort();
    QSettings settings;
    settings.setValue(QStringLiteral("RemoteControl/enabled"), true);
    settings.setValue(QStringLiteral("RemoteControl/port"), port);
    settings.sync();
    openOverEthernet(sim);
    configureShortRun(1);
    addSample(QStringLiteral("From the window"));
    LoopbackApi api(port);
    const QJsonObject options{{"address", sim.tcpAddress()},
                              {"connection", "Ethernet"},
                              {"target", 5},
                              {"vinc", 0.1},
                              {"no-save", true},
                              {"name", "From a script"}};
    const auto added = api.post(QStringLiteral("/api/v1/queue"), {{"options", options}});
    ASSERT_EQ(added.status, 201) << qPrintable(added.json.value("error").toString());

    EXPECT_EQ(samples(), (QStringList{"From the window", "From a script"}));
    EXPECT_EQ(panel().model()->rowCount(), 2);
    EXPECT_EQ(cell(1, QueueModel::AddedBy), QStringLiteral("a loopback client"));
    const auto listed = api.get(QStringLiteral("/api/v1/queue"));
    ASSERT_EQ(listed.status, 200);
    QStringList listedSamples;
    for (const QJsonValue& item : listed.json.value(QStringLiteral("items")).toArray())
        listedSamples << item.toObject().value(QStringLiteral("sample")).toString();
    EXPECT_EQ(listedSamples, samples());
    EXPECT_FALSE(window->remoteStation().running()) << "adding starts nothing";
}

// Pause lets the item under way go on and starts nothing after it; Skip
// stops the item under way (the instrument left idle) or leaves out one
// that waits.
TEST_F(QueueWindow, PauseAfterCurrentAndSkipFromThePanel) {
    SimulatorProcess sim(
        {QStringLiteral("--no-serial"), QStringLiteral("--reading-time"), QStringLiteral("0.05")});
    openOverEthernet(sim);
    configureShortRun(1);
    gui().itargetspin->setValue(100); // a long ramp in 0.01 V steps
    gui().vincspin->setValue(0.01);
    gui().autono->setChecked(true);
    for (const char* name : {"Slow 1", "Slow 2", "Slow 3"})
        addSample(QString::fromLatin1(name));
    panel().button("runAll")->click();
    ASSERT_TRUE(waitFor([&] { return gui().ivcurve->data()->size() >= 2; }, 20000));
    EXPECT_EQ(cell(0, QueueModel::State), QStringLiteral("Running"));

    panel().button("pause")->click();
    EXPECT_FALSE(window->runQueue().active());
    EXPECT_TRUE(window->remoteStation().running()) << "the item under way goes on";
    EXPECT_TRUE(log().contains(QStringLiteral("Queue: pauses after item 1 of 3 (Slow 1)")));

    panel().selectRow(0);
    ASSERT_TRUE(panel().button("skip")->isEnabled());
    EXPECT_FALSE(panel().button("remove")->isEnabled()) << "not the item under way";
    panel().button("skip")->click();
    ASSERT_TRUE(waitFor([&] { return !window->remoteStation().running(); }, 20000));
    ASSERT_TRUE(waitFor([&] { return cell(0, QueueModel::State) == "Skipped"; }, 5000));
    EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
    EXPECT_EQ(cell(1, QueueModel::State), QStringLiteral("Waiting")) << "paused: nothing further";
    panel().selectRow(2);
    panel().button("skip")->click();
    EXPECT_EQ(cell(2, QueueModel::State), QStringLiteral("Skipped"));
    EXPECT_EQ(cell(1, QueueModel::State), QStringLiteral("Waiting"));
    EXPECT_FALSE(window->remoteStation().running());
}

// A queue asked to run while the window measures waits for the window's
// run to end, then goes on by itself.
TEST_F(QueueWindow, WaitsForTheWindowsOwnRunThenGoesOn) {
    SimulatorProcess sim(
        {QStringLiteral("--no-serial"), QStringLiteral("--reading-time"), QStringLiteral("0.02")});
    openOverEthernet(sim);
    configureShortRun(1);
    gui().autono->setChecked(true);
    addSample(QStringLiteral("After the window"));
    gui().itargetspin->setValue(100);
    gui().vincspin->setValue(0.01);
    QTest::mouseClick(gui().gobtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return gui().ivcurve->data()->size() >= 2; }, 20000));

    panel().button("runAll")->click();
    EXPECT_TRUE(log().contains(
        QStringLiteral("Queue: item 1 of 1 (After the window) waits: The window is measuring; "
                       "wait for its run to end")))
        << qPrintable(log().lines().join(QLatin1Char('\n')));
    EXPECT_EQ(cell(0, QueueModel::State), QStringLiteral("Waiting"));
    EXPECT_FALSE(window->remoteStation().running());

    QTest::mouseClick(gui().stopbtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !window->runQueue().active(); }, 60000))
        << qPrintable(log().lines().join(QLatin1Char('\n')));
    EXPECT_EQ(cell(0, QueueModel::State), QStringLiteral("Done"));
    EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
}

// A map joins the queue from its dialog: the window's sample and settings,
// the plan, the stage command kept as the station's own. Queued, it runs
// site by site; its result is the mean and spread of the simulated wafer's
// sites, worked out here from the wafer's profile.
TEST_F(QueueWindow, AMapJoinsTheQueueAndRunsSiteBySite) {
    // 100 ohm/sq at the centre of a 100 mm wafer, 5 % more at its edge,
    // growing with the square of the radius; the stage writes where the
    // probe is to the simulator's position file.
    const QString position = home->filePath(QStringLiteral("position"));
    SimulatorProcess sim(QStringList{"--no-serial", "--probe-spacing", "1.27"} +
                         fpp::test::wafer::simulatorOptions(position));
#ifdef _WIN32
    const QString stage = QDir::toNativeSeparators(home->filePath(QStringLiteral("stage.cmd")));
    const QString script = QStringLiteral("@echo off\r\n>\"%1\" echo %~1 %~2\r\n");
#else
    const QString stage = home->filePath(QStringLiteral("stage.sh"));
    const QString script = QStringLiteral("#!/bin/sh\necho \"$1 $2\" > '%1'\n");
#endif
    {
        QFile f(stage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.arg(QDir::toNativeSeparators(position)).toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    openOverEthernet(sim);
    configureShortRun(2);
    pick(gui().geombox, QStringLiteral("Circular"));
    gui().diamspin->setValue(100);
    gui().probespin->setValue(1.27);
    gui().subline->setText(QStringLiteral("Wafer"));

    panel().button("addMap")->click();
    auto* dialog = window->findChild<QueueMapDialog*>();
    ASSERT_TRUE(dialog);
    dialog->planEdit()->setText(QStringLiteral("5"));
    // The command's words are split as a shell would: the path has spaces.
    dialog->stageCommandEdit()->setText(QLatin1Char('"') + stage + QLatin1Char('"'));
    dialog->accept();
    ASSERT_EQ(samples(), (QStringList{"Wafer"}))
        << qPrintable(panel().problem()->text() + log().lines().join(QLatin1Char('\n')));
    EXPECT_EQ(cell(0, QueueModel::Kind), QStringLiteral("Map"));

    panel().button("runAll")->click();
    ASSERT_TRUE(waitFor([&] { return !window->runQueue().active(); }, 120000))
        << qPrintable(log().lines().join(QLatin1Char('\n')));
    EXPECT_EQ(cell(0, QueueModel::State), QStringLiteral("Done"))
        << qPrintable(cell(0, QueueModel::Result) + log().lines().join(QLatin1Char('\n')));
    int measured = 0;
    for (const QString& line : log().lines())
        if (line.startsWith(QStringLiteral("Map site ")) &&
            line.endsWith(QStringLiteral(": measured")))
            ++measured;
    EXPECT_EQ(measured, 5);
    // The centre and four sites on the ring 5 mm inside the edge (r = 45 mm):
    // "5 sites: MEAN Ω/square ± S Ω/square", S the sites' sample standard
    // deviation.
    const double ring = 100 * (1 + 0.05 * (45.0 / 50) * (45.0 / 50));
    const double mean = (100 + 4 * ring) / 5;
    const double deviation =
        std::sqrt(((100 - mean) * (100 - mean) + 4 * (ring - mean) * (ring - mean)) / 4);
    const QString result = cell(0, QueueModel::Result);
    ASSERT_TRUE(result.startsWith(QStringLiteral("5 sites: "))) << qPrintable(result);
    const QStringList words = result.split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 7) << qPrintable(result);
    EXPECT_NEAR(words[2].toDouble() / mean, 1, 0.005) << qPrintable(result);
    EXPECT_EQ(words[4], QStringLiteral("\u00B1"));
    EXPECT_NEAR(words[5].toDouble() / deviation, 1, 0.05) << qPrintable(result);
    EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
}

} // namespace
