// SPDX-License-Identifier: MIT
// An instrument lost in the middle of a run, seen from the window: the
// simulator killed during the ramp (over the pseudo-terminal its port
// vanishes, over TCP its connection closes) and an instrument that stops
// answering. Each is a warning the user can act on, with the controls given
// back, never a crash report.
#include "WindowTest.h"
#include "app/CrashReporter.h"
#include "gui/TeskorWidgets/ErrorDialog.h"
#include "malvorin/Connection.h"
#include "measurement/SheetResistivity.h"
#include "tests/support/ReplyBound.h"
#include "tests/support/WaitFor.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using fpp::test::SimulatorProcess;
using fpp::test::waitFor;

const QString lostPrefix = QStringLiteral("Connection to the instrument lost: ");
const QString silentWarning =
    QStringLiteral("The instrument did not answer within 0.5 s (command 'smu1 measure'), check "
                   "that it is switched on and connected");

enum class Link { Serial, Tcp };
enum class Fault { Killed, Silent };

struct LostLinkCase {
    const char* name;
    Link link;
    Fault fault;
};

// Slow readings keep the ramp going long enough to act in the middle of it.
QStringList simulatorArgs(const LostLinkCase& c) {
    QStringList args = {QStringLiteral("--reading-time"), QStringLiteral("0.05")};
    args << (c.link == Link::Serial
                 ? QStringList{QStringLiteral("--no-tcp"), QStringLiteral("--no-udp")}
                 : QStringList{QStringLiteral("--no-serial")});
    if (c.fault == Fault::Silent)
        args << QStringLiteral("--silent") << QStringLiteral("smu1 measure");
    return args;
}

using fpp::test::ReplyBound;

class LostLink : public WindowTest, public ::testing::WithParamInterface<LostLinkCase> {
protected:
    void connectTo(const SimulatorProcess& sim) {
        if (GetParam().link == Link::Serial) {
            setExtraPorts({sim.ptyPath()});
            openWindow();
            ASSERT_EQ(gui().addrbox->currentText(), sim.ptyPath());
        } else {
            pointEthernetAt(sim);
            openWindow();
            pick(gui().connbox, QStringLiteral("Ethernet"));
            ASSERT_EQ(gui().addrbox->currentText(), sim.tcpAddress());
        }
        gui().directline->setText(saveDir->path());
    }

    // Ends the simulator once its log shows the ramp under way (a few
    // voltage steps measured).
    static void killDuringTheRamp(SimulatorProcess& sim) {
        ASSERT_TRUE(waitFor(
            [&] { return sim.commands().count(QStringLiteral("smu1 measure")) >= 3; }, 20000))
            << sim.commands().join(QLatin1Char('\n')).toStdString();
        sim.requestStop();
        ASSERT_TRUE(waitFor([&] { return !sim.isRunning(); }, 5000));
    }

    void expectTheWarning(const QString& warning) const {
        if (GetParam().fault == Fault::Silent)
            EXPECT_EQ(warning, silentWarning);
        else
            EXPECT_TRUE(warning.startsWith(lostPrefix)) << warning.toStdString();
        // The reason follows the prefix.
        EXPECT_GT(warning.size(), lostPrefix.size());
    }

    void expectControlsBack() const {
        EXPECT_TRUE(gui().gobtn->isEnabled());
        EXPECT_TRUE(gui().conngroup->isEnabled());
        EXPECT_TRUE(gui().expgroup->isEnabled());
        EXPECT_TRUE(gui().savegroup->isEnabled());
        EXPECT_TRUE(gui().setbox->isEnabled());
        EXPECT_TRUE(gui().itargetspin->isEnabled());
        EXPECT_FALSE(gui().itargetspin->isReadOnly());
        EXPECT_TRUE(gui().lengthspin->isEnabled());
        EXPECT_FALSE(gui().lengthspin->isReadOnly());
        EXPECT_TRUE(gui().directline->isEnabled());
        EXPECT_FALSE(gui().directline->isReadOnly());
    }
};

TEST_P(LostLink, WarnsInTheWindowAndGivesTheControlsBack) {
    const LostLinkCase& c = GetParam();
    if (c.link == Link::Serial) {
        FPP_SKIP_WITHOUT_OWN_PTY();
    }
    const ReplyBound bound(0.5);
    SimulatorProcess sim(simulatorArgs(c));
    connectTo(sim);
    if (HasFatalFailure())
        return;
    QStringList reports;
    CrashReporter::setPresenter([&](ErrorDialog& dialog) { reports << dialog.text(); });
    QSignalSpy finished(window->sr, &SheetResistivity::runFinished);

    QTest::mouseClick(gui().gobtn, Qt::LeftButton);
    if (c.fault == Fault::Killed)
        killDuringTheRamp(sim);
    if (HasFatalFailure()) {
        window->sr->set_stop();
        return;
    }
    ASSERT_TRUE(waitForRunEnd());
    // runFinished is the run's last signal: a crash report would have come before.
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }, 5000));

    const QString warning = gui().warningbox->text();
    SCOPED_TRACE(qPrintable(log().lines().join(QLatin1Char('\n'))));
    expectTheWarning(warning);
    EXPECT_EQ(log().colourOf(warning), QStringLiteral("r"));
    EXPECT_EQ(log().count(warning), 1);
    EXPECT_FALSE(log().contains(QStringLiteral("Measurement complete")));
    EXPECT_TRUE(reports.isEmpty()) << qPrintable(reports.join(QLatin1Char('\n')));

    const RunResult result = window->sr->lastResult();
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_EQ(result.message, warning);
    EXPECT_FALSE(window->sr->running);
    EXPECT_FALSE(gui().savebtn->isEnabled());
    expectControlsBack();
    // A silent instrument still hears the end sequence.
    if (c.fault == Fault::Silent) {
        EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LostLink,
    ::testing::Values(LostLinkCase{"PortVanishes", Link::Serial, Fault::Killed},
                      LostLinkCase{"ConnectionCloses", Link::Tcp, Fault::Killed},
                      LostLinkCase{"SilentOverThePort", Link::Serial, Fault::Silent},
                      LostLinkCase{"SilentOverTcp", Link::Tcp, Fault::Silent}),
    [](const ::testing::TestParamInfo<LostLinkCase>& param) { return param.param.name; });

} // namespace
