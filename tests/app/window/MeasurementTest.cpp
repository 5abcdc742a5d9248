// SPDX-License-Identifier: MIT
// Whole measurements from the window against the simulated instrument: over
// the pseudo-terminal and over TCP, cancelled mid-ramp, and closing the
// window while a run goes on.
#include "WindowTest.h"
#include "app/CrashReporter.h"
#include "gui/TeskorWidgets/ErrorDialog.h"
#include "measurement/SheetResistivity.h"
#include "measurement/submodules/Correction.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

namespace {

using fpp::test::SimulatorProcess;
using fpp::test::waitFor;

using MeasurementTest = WindowTest;

// The simulator presents the correction the window will compute for the
// default sample (20 x 15 mm, 1.27 mm spacing), so the window must show its
// true sheet resistance.
QString presentedCorrection(double thicknessMetres = 0) {
    // The arguments are the spacing, the shape, then diameter, length and width in millimetres.
    // The 25 mm diameter only fills its place, since the shape asked for is the rectangle of 20 x
    // 15 mm.
    double f = Correction::factor(1.27, QStringLiteral("Rectangular"), 25, 20, 15);
    // Zero stands for no thickness given, and the geometry factor is then used alone. A film
    // multiplies in a second factor, and its thickness is in metres while the spacing stays in
    // millimetres.
    if (thicknessMetres != 0)
        f *= Correction::thickFactor(1.27, thicknessMetres);
    // Seventeen significant digits carry a double through text and back unchanged, so the
    // simulator works with the very factor computed here and not a rounded one.
    return QString::number(f, 'g', 17);
}

// Counts row ends, so the heading row is included and a last row without its CRLF is not. A file
// with 3 results gives 4.
int rowsOf(const QByteArray& csv) {
    return int(csv.count("\r\n"));
}

// The order of the run's closing lines in the log.
void expectClosingLinesInOrder(const WindowLog& log, const QString& saveDir,
                               const QString& sample = QStringLiteral("Sample 1")) {
    const int saving = log.indexOf(QStringLiteral("Saving..."));
    // The window shows the path as the system writes it.
    const int saved =
        log.indexOf(QStringLiteral("Saved to: ") +
                    QDir::toNativeSeparators(saveDir + QLatin1Char('/') + sample +
                                             QStringLiteral(" Sheet-resistance.csv")));
    const int dataSaved = log.indexOf(QStringLiteral("Data saved"));
    const int disconnected = log.indexOf(QStringLiteral("Disconnected"));
    const int complete = log.indexOf(QStringLiteral("Measurement complete"));
    // The later lines need no check of their own for being present: a missing one has a negative
    // index and breaks the rising chain below. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    ASSERT_GE(saving, 0) << qPrintable(log.lines().join(QLatin1Char('\n')));
    SCOPED_TRACE(qPrintable(log.lines().join(QLatin1Char('\n'))));
    EXPECT_LT(log.indexOf(QStringLiteral("Calculating sheet resistance")), saving);
    EXPECT_LT(saving, saved);
    EXPECT_LT(saved, dataSaved);
    EXPECT_LT(dataSaved, disconnected);
    EXPECT_LT(disconnected, complete);
    EXPECT_EQ(log.colourOf(QStringLiteral("Disconnected")), QStringLiteral("b"));
    EXPECT_EQ(log.colourOf(QStringLiteral("Measurement complete")), QStringLiteral("g"));
}

// Holds for a rectangular sample only. Releasing the controls must bring back the state that
// belongs to the chosen geometry, not switch every field on, so a test that ends with a circle
// cannot use this check.
void expectControlsReleased(const MainLayout& gui) {
    EXPECT_TRUE(gui.gobtn->isEnabled());
    EXPECT_TRUE(gui.conngroup->isEnabled());
    EXPECT_TRUE(gui.expgroup->isEnabled());
    EXPECT_TRUE(gui.savegroup->isEnabled());
    EXPECT_TRUE(gui.setbox->isEnabled());
    EXPECT_TRUE(gui.loadbtn->isEnabled());
    EXPECT_TRUE(gui.setbtn->isEnabled());
    EXPECT_TRUE(gui.delbtn->isEnabled());
    EXPECT_TRUE(gui.lengthspin->isEnabled());
    EXPECT_FALSE(gui.diamspin->isEnabled()); // the other geometry's field stays off
}

TEST_F(MeasurementTest, WholeRunOverThePseudoTerminal) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim({"--no-tcp", "--no-udp", "--geometry-factor", presentedCorrection()});
    // The port has to be known before the window opens, because opening loads the last profile and
    // that load ends in a search. The address check below relies on the search having found it.
    setExtraPorts({sim.ptyPath()});
    openWindow();
    ASSERT_EQ(gui().addrbox->currentText(), sim.ptyPath());
    configureShortRun(3);

    ASSERT_TRUE(measureAndWait());

    // The number of ramp steps is not fixed by the test, so the plots and the sweep file are
    // compared with the result the run itself kept. The repeats are fixed: 3 asked for, 3 points
    // on the sheet resistance curve.
    const int points = int(window->sr->lastResult().smuV.size());
    EXPECT_GE(points, 3);
    EXPECT_EQ(gui().ivcurve->data()->size(), points);
    EXPECT_EQ(gui().innercurve->data()->size(), points);
    EXPECT_EQ(gui().sheetcurve->data()->size(), 3);

    // The figure comes out at 100 only if the window applies the same correction the simulator was
    // started with; another spacing, shape or size on either side would shift it.
    EXPECT_EQ(gui().sheetresult->text(), QStringLiteral("100 \u03A9/square"));
    EXPECT_TRUE(gui().sheetstand->text().startsWith(QStringLiteral("\u00B1 ")));
    EXPECT_TRUE(gui().sheetstand->text().endsWith(QStringLiteral("\u03A9/square")));
    // Resistivity and conductivity need a thickness. None is set in this run, so both fields keep
    // their dash.
    EXPECT_EQ(gui().resistresult->text(), QStringLiteral("- \u03A9.m"));
    EXPECT_EQ(gui().conductresult->text(), QStringLiteral("- S/m"));
    EXPECT_TRUE(gui().savebtn->isEnabled());
    expectControlsReleased(gui());

    const QString base = QStringLiteral("Sample 1 ");
    EXPECT_EQ(rowsOf(readFile(saveDir->filePath(base + QStringLiteral("Sheet-resistance.csv")))),
              4);
    EXPECT_EQ(rowsOf(readFile(saveDir->filePath(QStringLiteral("I-V/") + base +
                                                QStringLiteral("Current-voltage-sweep.csv")))),
              points + 1);
    // The record holds the 12 rows of a rectangular profile without its directory, and two rows of
    // correction factors: 12 + 2 = 14. It has no heading row.
    EXPECT_EQ(rowsOf(readFile(saveDir->filePath(QStringLiteral("Settings/") + base +
                                                QStringLiteral("Settings.csv")))),
              14);

    // Starting a run also stores its settings as the last used profile. Currents are written in
    // amperes, so the 5 mA target reads 0.005, and the row end in each pattern pins the number's
    // exact form.
    const QByteArray lastUsed = readFile(profilePath(QStringLiteral("Last Used")));
    EXPECT_TRUE(lastUsed.contains("Target Current (A),0.005\r\n"));
    EXPECT_TRUE(lastUsed.contains("Voltage Increment (V),0.1\r\n"));
    EXPECT_TRUE(lastUsed.contains("Repeats,3\r\n"));
    EXPECT_TRUE(lastUsed.endsWith("Directory," + QFile::encodeName(saveDir->path()) + "\r\n"));

    EXPECT_EQ(gui().setbox->currentText(), QStringLiteral("Last Used"));

    expectClosingLinesInOrder(log(), saveDir->path());
    // The tests take this command as the sign that the instrument is idle again. It has to be the
    // last one received, so nothing may be sent to the instrument after it.
    EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
}

TEST_F(MeasurementTest, RampThatMissesTheTargetWarnsAndReleasesTheControls) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim({QStringLiteral("--no-tcp"), QStringLiteral("--no-udp")});
    setExtraPorts({sim.ptyPath()});
    openWindow();
    configureShortRun(3);
    // Set after configureShortRun so that the helper cannot overwrite it. The 5 mA target would
    // need 0.005 x 60 = 0.3 V, which this maximum keeps out of reach.
    gui().vmaxspin->setValue(0.2); // 3.3 mA at most over 60 ohm

    ASSERT_TRUE(measureAndWait());

    EXPECT_EQ(gui().warningbox->text(),
              QStringLiteral("Could not achieve target current, try using a lower target current "
                             "or higher voltage maximum"));
    // The ramp is plotted as it goes and stays on show after the failure. The repeated readings
    // begin only once the target is reached, so their curve has no points.
    EXPECT_GT(gui().ivcurve->data()->size(), 0);
    EXPECT_EQ(gui().sheetcurve->data()->size(), 0);
    EXPECT_EQ(gui().sheetresult->text(), QStringLiteral("- \u03A9/square"));
    EXPECT_FALSE(gui().savebtn->isEnabled());
    // The check covers folders too: a run without a result must not leave even an empty I-V or
    // Settings folder behind.
    EXPECT_TRUE(QDir(saveDir->path()).isEmpty());
    EXPECT_FALSE(log().contains(QStringLiteral("Measurement complete")));
    expectControlsReleased(gui());
    EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
}

// A reply of the wrong shape is no failure the run handles: the instrument
// is returned to idle, the controls released, and the error reported once.
TEST_F(MeasurementTest, UnexpectedReplyReachesTheCrashReporterAfterTheInstrumentIsIdle) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    // Only the reply to this one command is spoilt. The connection itself works, so the run fails
    // while it is holding the instrument.
    SimulatorProcess sim({QStringLiteral("--no-tcp"), QStringLiteral("--no-udp"),
                          QStringLiteral("--garbage"), QStringLiteral("smu1 get range")});
    setExtraPorts({sim.ptyPath()});
    openWindow();
    configureShortRun(3);
    QStringList reports;
    // The presenter takes the place of showing the dialog, which would wait for a user. It notes
    // the text, and since it runs at the moment of reporting, it can also check what the
    // instrument had received by then.
    CrashReporter::setPresenter([&](ErrorDialog& dialog) {
        reports << dialog.text();
        // The run has let go of the instrument before the report shows.
        EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
    });

    ASSERT_TRUE(measureAndWait());
    // The end of the run and the report are separate events, so the report gets a wait of its own,
    // up to 5 seconds, before the count is checked.
    ASSERT_TRUE(waitFor([&] { return !reports.isEmpty(); }, 5000));

    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(log().colourOf(QStringLiteral("Disconnected")), QStringLiteral("b"));
    EXPECT_FALSE(log().contains(QStringLiteral("Measurement complete")));
    EXPECT_FALSE(gui().savebtn->isEnabled());
    expectControlsReleased(gui());
}

// Every control reaches the measurement, the size fields of the other
// geometry included; an address nothing answers on ends the run at once.
TEST_F(MeasurementTest, HandsEveryControlToTheMeasurement) {
    openWindow();
    // The first item added to an empty combo box becomes the current one, so this is the address
    // the run will use.
    gui().addrbox->addItem(QStringLiteral("/nonexistent/tty"));
    gui().smubox->setCurrentIndex(1);
    gui().vsensebox->setCurrentIndex(1);
    gui().rangebox->setCurrentIndex(2);
    // The range sets the unit and the limits of the target field, so it has to be applied before
    // the target is entered. The first range is in mA and ends at 200, while the third takes
    // -750.5 in uA.
    window->set_range_values(gui().rangebox->currentText());
    gui().ratebox->setCurrentIndex(6);
    gui().probespin->setValue(2.5);
    gui().itargetspin->setValue(-750.5);
    gui().vmaxspin->setValue(-6);
    gui().vincspin->setValue(0.25);
    gui().repeatspin->setValue(9);
    gui().thickspin->setValue(0.75);
    gui().lengthspin->setValue(31);
    gui().widthspin->setValue(17);
    // The sizes are entered before the circle is chosen, so length and width are already filled in
    // when their fields go off. The checks below expect all three sizes to arrive.
    gui().diamspin->setValue(44);
    pick(gui().geombox, QStringLiteral("Circular"));
    gui().autono->setChecked(true);

    window->start_measurement();
    ASSERT_TRUE(waitForRunEnd());

    const RunSettings sr = window->sr->settings();
    EXPECT_EQ(sr.conntype, QStringLiteral("USB"));
    EXPECT_EQ(sr.R740addr, QStringLiteral("/nonexistent/tty"));
    EXPECT_EQ(sr.smu, QStringLiteral("smu2"));
    EXPECT_EQ(sr.vsense, QStringLiteral("vsense2"));
    // Range and sampling rate are passed as numbers counted from one: list index 2 becomes 3, and
    // index 6 becomes 7.
    EXPECT_EQ(sr.range_, 3);
    EXPECT_EQ(sr.osr, 7);
    EXPECT_DOUBLE_EQ(sr.spacing, 2.5);
    EXPECT_DOUBLE_EQ(sr.i_target, -750.5); // as shown, in uA
    EXPECT_DOUBLE_EQ(sr.v_max, -6);
    EXPECT_DOUBLE_EQ(sr.v_inc, 0.25);
    EXPECT_EQ(sr.repeats, 9);
    // The thickness field is in micrometres and the run takes metres, so 0.75 becomes 0.75e-06.
    // Spacing, length, width and diameter are handed over in millimetres as shown.
    EXPECT_DOUBLE_EQ(sr.thickness, 0.75e-06);
    EXPECT_EQ(sr.geometry, QStringLiteral("Circular"));
    EXPECT_DOUBLE_EQ(sr.diameter, 44);
    EXPECT_DOUBLE_EQ(sr.length, 31);
    EXPECT_DOUBLE_EQ(sr.width, 17);
    EXPECT_FALSE(sr.save);
    // Only the beginning is compared, because the text in the brackets is the reason for the
    // failed connection and may differ between systems.
    EXPECT_TRUE(gui().warningbox->text().startsWith(
        QStringLiteral("Could not connect to the system, check the connection and try again (")))
        << gui().warningbox->text().toStdString();
}

TEST_F(MeasurementTest, WholeRunOverEthernetWithAThickness) {
    // The thickness given here in metres must match the 1 um entered in the window further down.
    // If only one side allowed for the film, the result would not be 100.
    SimulatorProcess sim({"--no-serial", "--geometry-factor", presentedCorrection(1e-06)});
    pointEthernetAt(sim);
    openWindow();
    pick(gui().connbox, QStringLiteral("Ethernet"));
    ASSERT_EQ(gui().addrbox->currentText(), sim.tcpAddress());
    configureShortRun(2);
    gui().thickspin->setValue(1);
    gui().subline->setText(QStringLiteral("Film"));

    ASSERT_TRUE(measureAndWait());

    EXPECT_EQ(window->sr->settings().conntype, QStringLiteral("Ethernet"));
    EXPECT_FALSE(sim.commandsOn(QStringLiteral("tcp")).isEmpty());
    EXPECT_EQ(gui().sheetcurve->data()->size(), 2);
    EXPECT_EQ(gui().sheetresult->text(), QStringLiteral("100 \u03A9/square"));
    // 100 ohm/square times 1e-06 m is 1e-04 ohm metre, shown as 100 micro-ohm metre. Its inverse
    // is 10000 S/m, shown as 10 kS/m.
    EXPECT_EQ(gui().resistresult->text(), QStringLiteral("100 \u00B5\u03A9.m"));
    EXPECT_EQ(gui().conductresult->text(), QStringLiteral("10 kS/m"));
    EXPECT_TRUE(QFileInfo::exists(saveDir->filePath(QStringLiteral("Film Sheet-resistance.csv"))));
    EXPECT_TRUE(readFile(profilePath(QStringLiteral("Last Used")))
                    .startsWith("Connection Type,Ethernet\r\n"));
    EXPECT_TRUE(log().contains(QStringLiteral("Calculating resistivity and conductivity")));
    expectClosingLinesInOrder(log(), saveDir->path(), QStringLiteral("Film"));
    expectControlsReleased(gui());
    EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
}

TEST_F(MeasurementTest, SaveAfterMeasurementOffWritesNothingUntilSaveResults) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim({"--no-tcp", "--no-udp"});
    setExtraPorts({sim.ptyPath()});
    openWindow();
    configureShortRun(2);
    gui().autono->setChecked(true);

    ASSERT_TRUE(measureAndWait());
    EXPECT_FALSE(log().contains(QStringLiteral("Saving...")));
    EXPECT_FALSE(
        QFileInfo::exists(saveDir->filePath(QStringLiteral("Sample 1 Sheet-resistance.csv"))));

    // The result is still held after the run, so the button can write it without measuring again.
    // The file then has the heading and 2 repeats, 3 rows.
    QTest::mouseClick(gui().savebtn, Qt::LeftButton);
    EXPECT_TRUE(
        QFileInfo::exists(saveDir->filePath(QStringLiteral("Sample 1 Sheet-resistance.csv"))));
    EXPECT_EQ(rowsOf(readFile(saveDir->filePath(QStringLiteral("Sample 1 Sheet-resistance.csv")))),
              3);
    expectControlsReleased(gui());
}

// Slow readings keep the ramp going long enough to act in the middle of it.
QStringList slowInstrument() {
    return {QStringLiteral("--no-tcp"), QStringLiteral("--no-udp"),
            QStringLiteral("--reading-time"), QStringLiteral("0.05")};
}

// Waits up to 20 seconds for the I-V curve to hold the given number of points and returns false if
// it does not. The count is a total, so to see progress a caller has to ask for more than is
// already plotted.
bool rampUnderway(const MainLayout& gui, int points) {
    return waitFor([&] { return gui.ivcurve->data()->size() >= points; }, 20000);
}

TEST_F(MeasurementTest, CancelMidRampStopsAndReturnsTheInstrumentToIdle) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim(slowInstrument());
    setExtraPorts({sim.ptyPath()});
    openWindow();
    // Nothing to cancel before the run.
    EXPECT_FALSE(gui().stopbtn->isEnabled());
    EXPECT_FALSE(window->cancel_action->isEnabled());
    // The run keeps the default settings, whose small steps make a long ramp. Only the directory
    // is changed, so that the check for an empty folder looks where a save would have gone.
    gui().directline->setText(saveDir->path());
    QTest::mouseClick(gui().gobtn, Qt::LeftButton);
    ASSERT_TRUE(rampUnderway(gui(), 2));
    EXPECT_TRUE(window->cancel_action->isEnabled());
    EXPECT_FALSE(gui().conngroup->isEnabled());
    EXPECT_FALSE(gui().gobtn->isEnabled());
    EXPECT_TRUE(gui().stopbtn->isEnabled());

    QTest::mouseClick(gui().stopbtn, Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(log().colourOf(QStringLiteral("Measurement stopped by user")), QStringLiteral("r"));
    EXPECT_GT(log().indexOf(QStringLiteral("Disconnected")),
              log().indexOf(QStringLiteral("Measurement stopped by user")));
    EXPECT_FALSE(log().contains(QStringLiteral("Measurement complete")));
    EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
    // The default target of 100 mA over 60 ohm needs 6 V, which is 600 steps of 0.01 V. Fewer
    // points show that the ramp was cut short.
    EXPECT_LT(gui().ivcurve->data()->size(), 600);
    EXPECT_EQ(gui().sheetcurve->data()->size(), 0);
    EXPECT_FALSE(gui().savebtn->isEnabled());
    EXPECT_TRUE(QDir(saveDir->path()).isEmpty());
    expectControlsReleased(gui());
    // The shared check leaves out the two ways to cancel, the button and the menu action, so they
    // are checked here.
    EXPECT_FALSE(gui().stopbtn->isEnabled()) << "nothing left to cancel";
    EXPECT_FALSE(window->cancel_action->isEnabled());
}

TEST_F(MeasurementTest, CloseDuringRunAnsweredNoKeepsRunningAndYesStopsAndSaves) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim(slowInstrument());
    setExtraPorts({sim.ptyPath()});
    openWindow();
    QTest::mouseClick(gui().gobtn, Qt::LeftButton);
    ASSERT_TRUE(rampUnderway(gui(), 1));

    dialogs.yesNo = {false};
    // close() returns false when the window turns the request down. After a No the stop flag must
    // stay clear and the window state must not be stored, as that belongs to a real close.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.asked.last(),
              QStringLiteral("Close?|Measurement is still running, close anyway?"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->sr->stop);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("MainWindow/maximised")));
    // The points so far are taken first, so that two more can only come from a ramp that is still
    // running.
    const int points = gui().ivcurve->data()->size();
    EXPECT_TRUE(rampUnderway(gui(), points + 2)); // the run goes on

    // Yes: the run is asked to stop and the window closes once it has
    // ended, its last messages shown; nothing waits in the meantime.
    dialogs.yesNo = {true};
    // Even after a Yes the call returns false: the window stays open until the run has ended, and
    // what changes at once is the stop flag.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.asked.size(), 2);
    EXPECT_TRUE(window->sr->stop);
    // A further close while the first is pending is turned down as well, without a second
    // question.
    EXPECT_FALSE(window->close()) << "closing once the run has ended";
    EXPECT_EQ(dialogs.asked.size(), 2) << "asked once";
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }, 30000));
    EXPECT_FALSE(window->sr->isRunning());
    EXPECT_TRUE(log().contains(QStringLiteral("Measurement stopped by user")));
    EXPECT_EQ(QSettings().value(QStringLiteral("MainWindow/maximised")).toString(),
              QStringLiteral("true"));

    destroyWindow(); // waits for the run to let go of the instrument
    EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
}

TEST_F(MeasurementTest, SecondMeasureWhileRunningStartsNothing) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim(slowInstrument());
    setExtraPorts({sim.ptyPath()});
    openWindow();
    QTest::mouseClick(gui().gobtn, Qt::LeftButton);
    window->start_measurement(); // the button may not be locked yet
    ASSERT_TRUE(rampUnderway(gui(), 1));
    // Called directly, because a click on the locked button would do nothing and so would not test
    // the call itself.
    window->start_measurement();
    QTest::mouseClick(gui().stopbtn, Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());
    // A run sends this command once when it takes hold of the instrument. A second start would
    // show up as a second one, even if it ended early.
    EXPECT_EQ(sim.commands().count(QStringLiteral("io digital write 54 1")), 1);
    EXPECT_EQ(log().count(QStringLiteral("Connected")), 1);
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// Sizes are in millimetres and voltages in volts.
struct InputCase {
    const char* name;
    const char* geometry;
    double probe, vmax, vinc, length, width, diameter;
    const char* warning; // the connection refusal when the checks pass
};

class InputChecks : public WindowTest, public ::testing::WithParamInterface<InputCase> {};

// An address no instrument answers on: a run that passes the checks ends
// with the connection warning.
TEST_P(InputChecks, FirstFailingCheckWarnsAndNothingStarts) {
    const InputCase& c = GetParam();
    openWindow();
    gui().addrbox->addItem(QStringLiteral("/nonexistent/tty"));
    // The address was put in by hand and not by a search, so the button is switched on here; a
    // click on a disabled one would be lost.
    gui().enable_measure(true);
    const QByteArray lastUsed = readFile(profilePath(QStringLiteral("Last Used")));
    gui().geombox->setCurrentText(QString::fromUtf8(c.geometry));
    window->geometry_change();
    gui().probespin->setValue(c.probe);
    gui().vmaxspin->setValue(c.vmax);
    gui().vincspin->setValue(c.vinc);
    gui().lengthspin->setValue(c.length);
    gui().widthspin->setValue(c.width);
    gui().diamspin->setValue(c.diameter);
    // Clears what opening the window may have left in the warning box, so that the text checked
    // later comes from this click.
    window->print_warning(QString());

    QTest::mouseClick(gui().gobtn, Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());

    const bool passed = QByteArray(c.warning).startsWith("Could not connect");
    // A run that passed the checks fails to connect and gives the reason too.
    if (passed)
        EXPECT_TRUE(gui().warningbox->text().startsWith(QString::fromUtf8(c.warning)));
    else
        EXPECT_EQ(gui().warningbox->text(), QString::fromUtf8(c.warning));
    // The last used profile is rewritten exactly when the checks pass. The comparison works
    // because each passing case changes a value from its default; with the defaults a rewritten
    // file would look the same.
    EXPECT_EQ(readFile(profilePath(QStringLiteral("Last Used"))) != lastUsed, passed);
}

const char* const refused = "Could not connect to the system, check the connection and try again";

// The increment is compared with the size of the maximum: 2 is above 1.5 and refused, 1.5 against
// -1.5 passes. A length equal to the spacing gets past the spacing check and fails the next one,
// as 3 probe spacings of 3 mm need 9 mm. The circular cases have a long side of 1 and a short side
// of 5, which would be refused for a rectangle, so they also show that a circle's unused sides are
// not checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputChecks,
    ::testing::Values(
        InputCase{"IncrementAboveMaximum", "Rectangular", 1.27, -1.5, 2, 20, 15, 25,
                  "Voltage increment cannot be greater than the maximum voltage"},
        InputCase{"IncrementEqualToNegativeMaximum", "Rectangular", 1.27, -1.5, 1.5, 20, 15, 25,
                  refused},
        InputCase{"LongSideBelowShortSide", "Rectangular", 1.27, 10, 0.1, 10, 12, 25,
                  "Long edge must be greater than or equal to short edge"},
        InputCase{"LongSideEqualToShortSide", "Rectangular", 1.27, 10, 0.1, 12, 12, 25, refused},
        InputCase{"LongSideBelowSpacing", "Rectangular", 3, 10, 0.1, 2.5, 2, 25,
                  "Long edge must be greater than probe spacing"},
        InputCase{"LongSideEqualToSpacing", "Rectangular", 3, 10, 0.1, 3, 2, 25,
                  "The outer probes lie outside the sample: the sample length must be at least 3 "
                  "probe spacings (9 mm); use a longer sample or a smaller probe spacing"},
        InputCase{"DiameterBelowSpacing", "Circular", 3, 10, 0.1, 1, 5, 2.5,
                  "Diameter must be greater than probe spacing"},
        InputCase{"DiameterEqualToSpacing", "Circular", 3, 10, 0.1, 1, 5, 3,
                  "The outer probes lie outside the sample: the sample diameter must be at least "
                  "3 probe spacings (9 mm); use a larger sample or a smaller probe spacing"}),
    [](const ::testing::TestParamInfo<InputCase>& param) { return param.param.name; });

TEST_F(MeasurementTest, EmptyAddressWarnsAndWritesNoProfile) {
    openWindow();
    ASSERT_TRUE(gui().addrbox->currentText().isEmpty());
    const QByteArray lastUsed = readFile(profilePath(QStringLiteral("Last Used")));
    // Makes the controls differ from the stored profile, so that a profile written in spite of the
    // warning would change the file.
    gui().itargetspin->setValue(5);
    window->start_measurement();
    EXPECT_EQ(gui().warningbox->text(),
              QStringLiteral("No system address, check the connection and try again"));
    EXPECT_FALSE(window->sr->isRunning());
    EXPECT_EQ(readFile(profilePath(QStringLiteral("Last Used"))), lastUsed);
}

} // namespace

namespace {

// Measure by its shortcut (Ctrl+Return) leaves the focus in the field being
// typed into: the run still takes the typed numbers, each as the log says
// it was set.
TEST_F(MeasurementTest, MeasureByItsShortcutTakesTheNumbersStillBeingTyped) {
    openWindow();
    gui().addrbox->addItem(QStringLiteral("/nonexistent/tty"));
    gui().autono->setChecked(true);
    gui().enable_measure(true);
    gui().repeatspin->selectAll();
    QTest::keyClicks(gui().repeatspin, QStringLiteral("7"));
    gui().vmaxspin->selectAll();
    QTest::keyClicks(gui().vmaxspin, QStringLiteral("-1000"));
    ASSERT_EQ(gui().vmaxspin->text(), QStringLiteral("-1000"));
    // Both fields now show typed text that they have not taken as their value. The start of the
    // run has to make them take it, or it would measure with 25 repeats and the old voltage.
    ASSERT_EQ(gui().repeatspin->value(), 25) << "nothing is taken while typing";
    window->measure_action->trigger();
    ASSERT_TRUE(waitForRunEnd());

    const RunSettings sr = window->sr->settings();
    // -1000 is below the field's minimum, so the run gets -10, the field shows it with three
    // decimals, and the log says what was changed.
    EXPECT_DOUBLE_EQ(sr.v_max, -10);
    EXPECT_EQ(sr.repeats, 7);
    EXPECT_EQ(gui().vmaxspin->text(), QStringLiteral("-10.000"));
    EXPECT_TRUE(log().contains(
        QStringLiteral("Maximum Voltage (V): -1000 is below the minimum -10.000, set to -10.000")));
}

} // namespace
