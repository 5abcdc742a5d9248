// SPDX-License-Identifier: MIT
// The measurement run against the simulated instrument: the commands it sends,
// the signals it emits, its warnings, and the value it measures.
#include "measurement/SheetResistivity.h"

#include "QuickRamp.h"
#include "malvorin/Connection.h"
#include "malvorin/NumberText.h"
#include "measurement/CheckedRun.h"
#include "measurement/submodules/Correction.h"
#include "tests/measurement/engine/SignalRecorder.h"
#include "tests/measurement/engine/SimulatorLink.h"
#include "tests/support/ReplyBound.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using fpp::test::Link;
using fpp::test::SimulatorProcess;

namespace {

// Uses the library's own number text, so that an expected command matches the sent one to the last
// digit, as in 0.30000000000000004.
QString num(double v) {
    return QString::fromStdString(malvorin::numberText(v));
}

using fpp::test::quickRamp;

// The inputs handed over as a front end hands them: checked first.
void handOver(SheetResistivity& sr, const ProfileSettings& s, const QString& address, bool save) {
    const auto checked = CheckedRun::check(s, address, save);
    if (const QString* problem = std::get_if<QString>(&checked)) {
        ADD_FAILURE() << "inputs refused: " << problem->toStdString();
        return;
    }
    std::get<CheckedRun>(checked).handTo(sr);
}

class Measurement {
public:
    Measurement(SimulatorProcess& sim, Link link, ProfileSettings s = quickRamp(),
                bool save = false)
        : address(fpp::test::linkAddress(sim, link)), recorder(sr) {
        s.connectionType = fpp::test::connectionType(link);
        handOver(sr, s, address, save);
    }
    QString address;
    SheetResistivity sr;
    SignalRecorder recorder;
};

// The commands a complete run sends, built from the ramp it must take.
QStringList expectedRun(bool newer, const QStringList& rampVoltages, int repeats,
                        const QString& measurementVoltage, bool reversed = false) {
    QStringList c{"io digital write 54 1", "serial",       "smu1 set range 1",  "smu1 get range",
                  "smu1 set osr 5",        "smu1 get osr", "vsense1 set osr 5", "vsense1 get osr",
                  "smu1 set limiti 0.225", "product id"};
    if (newer)
        c << "smu1 set enabled 1"
          << "vsense1 set enabled 1";
    for (const auto& v : rampVoltages) {
        c << "smu1 set voltage " + v << "product id";
        if (newer)
            c << "smu1 get error";
        c << "smu1 measure"
          << "vsense1 measure";
    }
    c << "smu1 oneshot 0";
    for (int i = 0; i < repeats; ++i) {
        c << "smu1 oneshot 0"
          << "vsense1 measure"
          << "smu1 oneshot " + measurementVoltage << "vsense1 measure";
        if (reversed)
            c << "smu1 oneshot -" + measurementVoltage << "vsense1 measure";
        c << "smu1 oneshot 0";
    }
    c << "smu1 oneshot 0"
      << "product id";
    if (newer)
        c << "smu1 set enabled 0"
          << "vsense1 set enabled 0";
    c << "io digital write 54 0";
    return c;
}

// The simulator's model and the link the run takes to it.
struct SequenceCase {
    const char* model;
    Link link;
};

class CommandSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(CommandSequence, CompleteRunSendsTheInstrumentsCommandsInOrder) {
    if (GetParam().link == Link::Serial) {
        FPP_SKIP_WITHOUT_OWN_PTY();
    }
    SimulatorProcess sim({"--model", GetParam().model});
    Measurement run(sim, GetParam().link);
    run.sr.run();

    // The set voltage is a running sum of increments, sent exactly as summed.
    double v = 0;
    QStringList ramp{"0"};
    for (int i = 0; i < 3; ++i)
        ramp << num(v += 0.1);
    const QString measurementVoltage = num((v + 0.1) - 0.1);
    EXPECT_EQ(sim.commands(),
              expectedRun(QString(GetParam().model) == "R-860", ramp, 2, measurementVoltage));

    const QStringList expectedSignals{"disable false",
                                      "resetgui",
                                      "text Connected g",
                                      "text Range set to 1",
                                      "text OSR set to 2048",
                                      "text Correction factor: 0.9508",
                                      "plot 0 1",
                                      "plot 1 1",
                                      "plot 0 2",
                                      "plot 1 2",
                                      "plot 0 3",
                                      "plot 1 3",
                                      "plot 0 4",
                                      "plot 1 4",
                                      "text Measuring sheet resistance",
                                      "plot 2 1",
                                      "plot 2 2",
                                      "result 2",
                                      "text Disconnected b",
                                      "text Measurement complete g",
                                      "disable true",
                                      "finished Completed"};
    EXPECT_EQ(run.recorder.events, expectedSignals);
    EXPECT_FALSE(run.sr.running);
}

INSTANTIATE_TEST_SUITE_P(Models, CommandSequence,
                         // The newer model over TCP too: that run takes place also
                         // where the simulator has no serial line of its own.
                         ::testing::Values(SequenceCase{"R740", Link::Tcp},
                                           SequenceCase{"R-860", Link::Tcp},
                                           SequenceCase{"R-860", Link::Serial}),
                         [](const auto& param_info) {
                             // The link is part of the name because R-860 appears twice and names
                             // must not repeat. The model goes in as Older or Newer, since its
                             // hyphen is not allowed in a test name.
                             return std::string(param_info.param.link == Link::Tcp ? "Tcp"
                                                                                   : "Serial") +
                                    (QString(param_info.param.model) == "R740" ? "Older" : "Newer");
                         });

TEST(SheetResistivity, MeasuresTheSamplesTrueSheetResistance) {
    // The simulator's factor is the product of both corrections, so 123.4 comes back only if the
    // run applies the geometry and the thickness correction, each once.
    ProfileSettings s = quickRamp();
    s.thicknessUm = 1000; // one probe spacing thick: a real thickness correction
    s.probeSpacing = 1;
    s.repeats = 3;
    // The spacing and the sample's sides go in as millimetres, while the thickness below goes in
    // as metres.
    const double cf = Correction::factor(1, s.geometry, s.diameter, s.longSide, s.shortSide);
    const double tf = Correction::thickFactor(1, 1000 * 1e-06);
    SimulatorProcess sim({"--sheet-resistance", "123.4", "--geometry-factor",
                          QString::fromStdString(malvorin::numberText(cf * tf))});
    Measurement run(sim, fpp::test::runLink(), s);
    run.sr.run();

    // Without the expected count an empty list would skip the loop and pass.
    ASSERT_EQ(run.recorder.results.size(), 3);
    // The tolerance is one part in 1e9: it allows for rounding in the calculation and in the
    // number texts on the line, but not for a wrong factor.
    for (double rs : run.recorder.results)
        EXPECT_NEAR(rs, 123.4, 123.4 * 1e-9);
    EXPECT_TRUE(run.recorder.has("text Thickness correction factor: 0.9214"));
    // The setting was given in micrometres and the result holds it in metres, 1000 x 1e-06.
    EXPECT_DOUBLE_EQ(run.sr.lastResult().settings.thickness, 1000 * 1e-06);
}

// A negative target, and a positive target with a negative maximum voltage,
// drive the ramp and the measurement voltage negative on the instrument; the
// sheet resistance is the sample's all the same.
TEST(SheetResistivity, NegativeTargetsRampInTheNegativeDirection) {
    // One negative sign, on the target or on the maximum voltage, is enough to turn the ramp
    // round. Both cases must therefore give the same voltages and the same signed target.
    const std::pair<double, double> cases[] = {{-5, 10}, {5, -10}}; // target mA, maximum V
    for (const auto& [target, vmax] : cases) {
        ProfileSettings s = quickRamp();
        s.targetCurrent = target;
        s.maxVoltage = vmax;
        SimulatorProcess sim({"--sheet-resistance", "250", "--geometry-factor",
                              num(Correction::factor(s.probeSpacing, s.geometry, s.diameter,
                                                     s.longSide, s.shortSide))});
        Measurement run(sim, fpp::test::runLink(), s);
        run.sr.run();

        // The sums run downwards from zero to -0.30000000000000004, rounded just as the run rounds
        // them.
        double v = 0;
        QStringList ramp{"smu1 set voltage 0"};
        for (int i = 0; i < 3; ++i)
            ramp << "smu1 set voltage " + num(v -= 0.1);
        EXPECT_EQ(sim.commands().filter("smu1 set voltage"), ramp) << target << " " << vmax;
        // Once per repeat. The increment is added and taken off as in the positive ramp, with the
        // signs reversed.
        EXPECT_EQ(sim.commands().count("smu1 oneshot " + num((v - 0.1) + 0.1)), 2);
        // Amperes with the direction included: 5 mA with a negative maximum voltage also ends as
        // -0.005.
        EXPECT_DOUBLE_EQ(run.recorder.result.targetCurrent, -0.005);
        ASSERT_EQ(run.recorder.results.size(), 2);
        for (double rs : run.recorder.results)
            EXPECT_NEAR(rs, 250, 250 * 1e-9);
    }
}

// Each way a ramp can be refused, with the advice the user gets.
struct RefusedRamp {
    // simArgs shape the simulated sample or instrument and settings changes quickRamp; the two
    // together bring about one refusal. The warning is compared in full.
    const char* name;
    QStringList simArgs;
    std::function<void(ProfileSettings&)> settings;
    QString warning;
};

class RefusedRamps : public ::testing::TestWithParam<RefusedRamp> {};

// The run has already connected and sent voltages when it refuses, so besides the warning it has
// to go through the end sequence.
TEST_P(RefusedRamps, WarnReturnTheInstrumentToIdleAndReleaseTheControls) {
    const auto& c = GetParam();
    SimulatorProcess sim(c.simArgs);
    ProfileSettings s = quickRamp();
    c.settings(s);
    Measurement run(sim, fpp::test::runLink(), s);
    run.sr.run();

    const QStringList& e = run.recorder.events;
    ASSERT_GE(e.size(), 4);
    // The order is part of the check: the warning, then the controls given back, then the
    // disconnection, and the outcome last of all.
    EXPECT_EQ(e.mid(e.size() - 4), (QStringList{"warn " + c.warning, "disable true",
                                                "text Disconnected b", "finished Refused"}));
    // The outcome carries the same text as the warning signal, for a caller that looks at the
    // result alone.
    EXPECT_EQ(run.recorder.result.message, c.warning);
    EXPECT_FALSE(run.recorder.has("result 0"));
    EXPECT_EQ(run.recorder.of("result").size(), 0);
    // This last command undoes the "io digital write 54 1" that opens a run.
    EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
    EXPECT_FALSE(run.sr.running);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedRamps,
    ::testing::Values(
        RefusedRamp{"VoltageLimit",
                    {"--outer-resistance", "1000000"},
                    [](ProfileSettings& s) {
                        // At 1 megohm the highest voltage allowed, 0.3 V, drives at most 0.3 µA,
                        // far from the target of 5 mA.
                        s.maxVoltage = 0.3;
                        s.voltageIncrement = 0.1;
                    },
                    "Could not achieve target current, try using a lower target current or "
                    "higher voltage maximum"},
        RefusedRamp{"NoInnerVoltage",
                    {"--sheet-resistance", "0"},
                    [](ProfileSettings&) {},
                    "No change in voltage measured, try using a higher target current"},
        RefusedRamp{
            "NoInnerVoltageAtHighTarget",
            {"--sheet-resistance", "0", "--outer-resistance", "10", "--contact-resistance", "1"},
            [](ProfileSettings& s) {
                // At 150 mA the advice changes: the first case, at 5 mA, is told to raise the
                // target, while here the sample itself is named as the likely cause.
                s.targetCurrent = 150;
                s.voltageIncrement = 0.5;
            },
            "No change in voltage measured, sample may be too conductive to measure."},
        RefusedRamp{
            "NoInnerVoltageAtNegativeHighTarget",
            {"--sheet-resistance", "0", "--outer-resistance", "10", "--contact-resistance", "1"},
            [](ProfileSettings& s) {
                // The same advice as for +150 mA: the target's size selects it, not its sign.
                s.targetCurrent = -150;
                s.voltageIncrement = 0.5;
            },
            "No change in voltage measured, sample may be too conductive to measure."},
        RefusedRamp{"TooFewPoints",
                    {},
                    [](ProfileSettings& s) {
                        // A single step of 10 V across 60 ohm gives about 167 mA and is already
                        // past the target of 100 mA, so the ramp ends with two points.
                        s.targetCurrent = 100;
                        s.voltageIncrement = 10;
                    },
                    "Too few data points, try using a smaller voltage increment"},
        RefusedRamp{"CurrentNotLinearInVoltage",
                    {"--current-exponent", "5"},
                    [](ProfileSettings&) {},
                    "Could not achieve target current, try using a lower target current or "
                    "higher voltage maximum"},
        RefusedRamp{"CurrentNotLinearAtATinyTarget",
                    {"--current-exponent", "5"},
                    [](ProfileSettings& s) {
                        // Index 4 makes the target's unit µA. The 1 mV steps keep the ramp fine
                        // enough for so small a current, so that the refusal is not one for too
                        // few points.
                        s.rangeIndex = 4;
                        s.targetCurrent = 0.04; // 40 nA
                        s.voltageIncrement = 0.001;
                    },
                    "Could not apply target current, sample may be too resistive to measure."},
        // 100 nA lies above the 50 nA below which a non-linear ramp means a
        // sample too resistive to measure.
        RefusedRamp{"CurrentNotLinearJustAboveTheTinyTargets",
                    {"--current-exponent", "5"},
                    [](ProfileSettings& s) {
                        s.rangeIndex = 4;
                        s.targetCurrent = 0.1; // 100 nA
                        s.voltageIncrement = 0.001;
                    },
                    "Could not achieve target current, try using a lower target current or "
                    "higher voltage maximum"},
        RefusedRamp{"OverTheRangeLimit",
                    {"--no-current-limit"},
                    [](ProfileSettings& s) {
                        // At 60 ohm, 0.1 V gives 1.67 mA, still below the target of 2 mA, and 0.2
                        // V gives 3.33 mA, past the limit. The simulator's own limiting is off, so
                        // that such a current can be read at all.
                        s.rangeIndex = 2; // limit 2.1 mA
                        s.targetCurrent = 2000;
                        s.voltageIncrement = 0.1;
                    },
                    "Measured current over limit for this range (2000 \u00B5A), try using a "
                    "higher current range"},
        RefusedRamp{"OverTheRangeLimitInTwoPoints",
                    {"--no-current-limit"},
                    [](ProfileSettings& s) {
                        // The first step, 0.5 V, already gives about 8.3 mA. With just two points
                        // the increment may be to blame as well, so the advice also suggests a
                        // smaller one.
                        s.rangeIndex = 2;
                        s.targetCurrent = 1000;
                        s.voltageIncrement = 0.5;
                    },
                    "Measured current over limit for this range (2000 \u00B5A), try using a "
                    "higher current range or smaller voltage increment"},
        RefusedRamp{"OverTheSystemLimit",
                    {"--no-current-limit", "--outer-resistance", "10", "--contact-resistance", "1"},
                    [](ProfileSettings& s) {
                        // The target is the system limit itself, so a ramp that overshoots its
                        // target also goes past the limit.
                        s.targetCurrent = 200;
                        s.voltageIncrement = 1;
                    },
                    "Measured current greater than system limit (200 mA), your sample may be "
                    "too conductive"},
        RefusedRamp{"CurrentLimitOfTheNewerModel",
                    {"--model", "R-860"},
                    [](ProfileSettings& s) {
                        // Even one step of 0.01 V across 60 ohm would drive about 167 µA. Here the
                        // simulator's limit stays on, and the newer model is the one asked for an
                        // error at each ramp point.
                        s.rangeIndex = 4; // limit 21 uA
                        s.targetCurrent = 20;
                        s.voltageIncrement = 0.01;
                    },
                    "Current limit reached for this range (20 \u00B5A), try using a higher "
                    "current range or smaller voltage increment"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A factor that is not a positive number would scale every reading into a
// plausible-looking wrong result: the run refuses before the ramp.
TEST(SheetResistivity, AnUnusableCorrectionFactorRefusesTheRunBeforeTheRamp) {
    // Each case spoils one of the two factors: an unknown geometry name gives no geometry factor,
    // and a thickness that is not a number gives no thickness factor. The sign of the second one
    // must not show, so the texts read "nan" and not "-nan".
    const struct {
        std::function<void(SheetResistivity&)> change;
        QString line;
        QString warning;
    } cases[] = {
        {[](SheetResistivity& sr) { sr.set_geometry(QStringLiteral("Square")); },
         "text Correction factor: nan",
         "Cannot measure with a correction factor of nan: check the probe spacing and the "
         "sample size"},
        {[](SheetResistivity& sr) { sr.set_thickness(-std::nan("")); },
         "text Thickness correction factor: nan",
         "Cannot measure with a thickness correction factor of nan: check the thickness and the "
         "probe spacing"},
    };
    for (const auto& c : cases) {
        SimulatorProcess sim;
        Measurement run(sim, fpp::test::runLink());
        // After the hand-over, which would set the value right again, and before the run, which
        // works out the factors from it.
        c.change(run.sr);
        run.sr.run();
        EXPECT_TRUE(run.recorder.has(c.line)) << run.recorder.events.join('\n').toStdString();
        const QStringList& e = run.recorder.events;
        ASSERT_GE(e.size(), 4);
        EXPECT_EQ(e.mid(e.size() - 4), (QStringList{"warn " + c.warning, "disable true",
                                                    "text Disconnected b", "finished Refused"}));
        // Not even the ramp's starting 0 V may be sent.
        EXPECT_EQ(sim.commands().filter("set voltage").size(), 0);
        // The factors are worked out with the connection already open, so the refusal still has to
        // return the instrument to idle.
        EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
    }
}

TEST(SheetResistivity, EmptyAddressWarnsAndSendsNothing) {
    SimulatorProcess sim;
    Measurement run(sim, Link::Tcp);
    // Replaces the address the constructor handed over. The simulator keeps running and would
    // record a command if the run reached it all the same.
    run.sr.set_conn(QStringLiteral("Ethernet"), QString());
    run.sr.run();
    // There is no "Disconnected" line, as no connection was ever made.
    EXPECT_EQ(run.recorder.events,
              (QStringList{"disable false", "resetgui", "warn No system address", "disable true",
                           "finished Refused"}));
    EXPECT_TRUE(sim.commands().isEmpty());
    EXPECT_FALSE(run.sr.running);
}

// Whether the warning gives the system's reason for a serial port that does
// not exist: "The system cannot find the file (or path) specified." on
// Windows, "Path not found." where the tests run under Wine.
bool givesMissingPortReason(const QString& warning) {
#ifdef _WIN32
    return warning.contains(QLatin1String("The system cannot find the")) ||
           warning.contains(QLatin1String(" not found."));
#else
    // The system's usual text for a path that does not exist.
    return warning.contains(QLatin1String("No such file or directory"));
#endif
}

TEST(SheetResistivity, AnInstrumentThatCannotBeReachedGivesTheConnectionWarning) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close(); // nothing listens there any more

    for (const auto& [type, addr] :
         {std::pair{QStringLiteral("Ethernet"), address},
          std::pair{QStringLiteral("USB"), QStringLiteral("/dev/no-such-port")}}) {
        SheetResistivity sr;
        SignalRecorder recorder(sr);
        handOver(sr, quickRamp(), addr, false);
        sr.set_conn(type, addr);
        sr.run();
        const QStringList& e = recorder.events;
        ASSERT_EQ(e.size(), 5) << e.join('\n').toStdString();
        EXPECT_EQ(e.mid(0, 2), (QStringList{"disable false", "resetgui"}));
        // The warning gives the reason, here the system's.
        EXPECT_TRUE(e[2].startsWith("warn Could not connect to the system, check the connection "
                                    "and try again ("))
            << e[2].toStdString();
        EXPECT_TRUE(type == "USB" ? givesMissingPortReason(e[2]) : e[2].contains("refused"))
            << e[2].toStdString();
        EXPECT_EQ(e.mid(3), (QStringList{"disable true", "finished Failed"}));
    }
}

TEST(SheetResistivity, StopDuringTheRampReturnsTheInstrumentToIdle) {
    SimulatorProcess sim;
    Measurement run(sim, fpp::test::runLink());
    // Connected without a receiver object, the handler runs inside the emit on the run's own
    // thread. The stop is therefore set at a known place, the second ramp point, and not at a time
    // that depends on the machine's speed.
    QObject::connect(&run.sr, &SheetResistivity::plotdata,
                     [&](const QVector<double>& x, const QVector<double>&, int index) {
                         if (index == 1 && x.size() == 2)
                             run.sr.set_stop();
                     });
    run.sr.run();
    const QStringList& e = run.recorder.events;
    EXPECT_EQ(e.mid(e.size() - 4),
              (QStringList{"text Measurement stopped by user r", "disable true",
                           "text Disconnected b", "finished Stopped"}));
    // The end sequence as the older model gets it, the simulator's model when no --model is given:
    // 0 V, a query, then idle.
    EXPECT_EQ(sim.commands().mid(sim.commands().size() - 3),
              (QStringList{"smu1 oneshot 0", "product id", "io digital write 54 0"}));
    // Two points in each of the two ramp plots; a fifth plot would mean that the ramp went on
    // after the stop.
    EXPECT_EQ(run.recorder.of("plot").size(), 4);
}

TEST(SheetResistivity, StopRequestedBeforeTheRunHasNoEffect) {
    SimulatorProcess sim;
    Measurement run(sim, fpp::test::runLink());
    // A stop belongs to the run in progress. A request left over from before must not end the next
    // run, so starting a run has to clear it.
    run.sr.set_stop();
    run.sr.run();
    EXPECT_TRUE(run.recorder.has("text Measurement complete g"));
}

// On a thread of its own the run is asked for before it starts: a stop in
// between (the window's Stop pressed at once) is honoured, never lost, and
// the instrument ends idle.
TEST(SheetResistivity, StopBetweenBeginAndTheThreadsStartEndsTheRun) {
    SimulatorProcess sim;
    Measurement run(sim, fpp::test::runLink());
    run.sr.begin();
    run.sr.set_stop();
    ASSERT_TRUE(run.sr.wait(30000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(run.sr.lastResult().outcome, RunOutcome::Stopped);
    if (!sim.commands().isEmpty()) {
        EXPECT_EQ(sim.commands().last(), QStringLiteral("io digital write 54 0"));
    }
}

using fpp::test::ReplyBound;

// The command of each repeat that applies the measurement voltage.
const QString measurementCommand = "smu1 oneshot " + num(0.1 + 0.1 + 0.1);

// A reply of the wrong shape is a fault the run does not handle itself: it
// still leaves the instrument idle and the window usable, then goes on to the
// crash reporter.
TEST(SheetResistivity, AReplyOfTheWrongShapeIsReportedAsUnexpected) {
    // The simulator spoils its reply to this command, which the ramp first sends at 0 V, so the
    // fault comes at the first point.
    SimulatorProcess sim({"--garbage", "smu1 measure"});
    Measurement run(sim, Link::Tcp);
    run.sr.run();

    const QStringList& e = run.recorder.events;
    ASSERT_GE(e.size(), 2);
    // The report comes just before the outcome, after the instrument and the controls have been
    // seen to.
    EXPECT_TRUE(e[e.size() - 2].startsWith("unexpected ")) << e.join('\n').toStdString();
    EXPECT_EQ(e.last(), "finished Failed");
    EXPECT_TRUE(e.contains("disable true"));
    EXPECT_FALSE(run.sr.running);
    EXPECT_EQ(run.recorder.of("result").size(), 0);
}

// A closed connection and an instrument that stops answering are things the
// user can act on: a warning, the controls back, the instrument idle where
// the link still works, and no crash report.
struct LostLink {
    // One way to lose the instrument. For a whole warning the text must match exactly; a partial
    // one ends in a reason that may differ from system to system.
    const char* name;
    QStringList simArgs;
    QString warning; // the whole warning, or its start when partial
    bool partial;
    bool linkWorks; // the end sequence reaches the instrument
};

class LostInstrument : public ::testing::TestWithParam<LostLink> {};

TEST_P(LostInstrument, IsAWarningNotACrashReport) {
    // Shortens the wait for a reply while it is in scope. The 0.5 s in the expected warnings is
    // this bound, so the two must be changed together.
    const ReplyBound bound(0.5);
    SimulatorProcess sim(GetParam().simArgs);
    Measurement run(sim, Link::Tcp);
    run.sr.run();

    const QStringList warnings = run.recorder.of("warn");
    // Losing the link also affects the end sequence; its own failures must not add a second
    // warning.
    ASSERT_EQ(warnings.size(), 1) << run.recorder.events.join('\n').toStdString();
    if (GetParam().partial) {
        EXPECT_TRUE(warnings[0].startsWith("warn " + GetParam().warning))
            << warnings[0].toStdString();
    } else {
        EXPECT_EQ(warnings[0], "warn " + GetParam().warning);
    }
    EXPECT_EQ(run.recorder.of("unexpected").size(), 0);
    EXPECT_TRUE(run.recorder.has("disable true"));
    EXPECT_EQ(run.recorder.events.last(), "finished Failed");
    // The recorder puts "warn " before the text, and mid(5) takes those five characters off.
    EXPECT_EQ(run.recorder.result.message, warnings[0].mid(5));
    EXPECT_EQ(run.recorder.of("result").size(), 0);
    EXPECT_FALSE(run.sr.running);
    // Over a closed connection the end sequence cannot arrive, so the last command proves
    // something just where the link still works.
    if (GetParam().linkWorks) {
        EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LostInstrument,
    ::testing::Values(
        LostLink{"ClosedConnection",
                 {"--drop-after", "14"},
                 "Connection to the instrument lost: The instrument closed the connection",
                 true,
                 false},
        LostLink{"NoAnswerDuringTheRamp",
                 {"--silent", "smu1 measure"},
                 "The instrument did not answer within 0.5 s (command 'smu1 measure'), check "
                 "that it is switched on and connected",
                 false,
                 true},
        // Two repeats in a row without an answer: the line is given up at
        // once instead of waiting out every remaining repeat.
        LostLink{"SilentLineDuringTheRepeats",
                 {"--silent", measurementCommand},
                 "The instrument did not answer within 0.5 s (command '" + measurementCommand +
                     "'), check that it is switched on and connected",
                 false,
                 true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SheetResistivity, TwoSilentRepeatsInARowEndTheRepeats) {
    const ReplyBound bound(0.3);
    ProfileSettings s = quickRamp();
    // Waiting out all 25 repeats would take at least 25 x 0.3 = 7.5 s; giving up after the second
    // takes about 0.6 s.
    s.repeats = 25;
    SimulatorProcess sim({"--silent", measurementCommand});
    Measurement run(sim, Link::Tcp, s);
    run.sr.run();
    // The command is recorded although it is never answered, so the count tells how many repeats
    // were tried.
    EXPECT_EQ(sim.commands().count(measurementCommand), 2);
    EXPECT_EQ(run.recorder.events.last(), "finished Failed");
}

// The serial port vanishes (the instrument's end of the line goes away)
// in the middle of the ramp.
TEST(SheetResistivity, AVanishedPortIsALostConnection) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim;
    Measurement run(sim, Link::Serial);
    QObject::connect(&run.sr, &SheetResistivity::plotdata,
                     [&](const QVector<double>& x, const QVector<double>&, int index) {
                         // Acts at one point of one plot: the plot signal also comes for later
                         // points and other plots, and the simulator is to be stopped once.
                         if (index != 1 || x.size() != 2)
                             return;
                         // The run waits inside this handler until the simulator has gone, so its
                         // next command is certain to meet a dead line and not one about to close.
                         sim.requestStop();
                         fpp::test::waitFor([&] { return !sim.isRunning(); }, 5000);
                     });
    run.sr.run();
    const QStringList warnings = run.recorder.of("warn");
    ASSERT_EQ(warnings.size(), 1) << run.recorder.events.join('\n').toStdString();
    // The rest of the text is the reason for the loss and is left open.
    EXPECT_TRUE(warnings[0].startsWith("warn Connection to the instrument lost: "))
        << warnings[0].toStdString();
    EXPECT_EQ(run.recorder.of("unexpected").size(), 0);
    EXPECT_TRUE(run.recorder.has("disable true"));
    EXPECT_EQ(run.recorder.events.last(), "finished Failed");
}

// A stop request during a wait for a reply that never comes ends the wait
// (the reply bound here is a minute) and returns the instrument to idle.
TEST(SheetResistivity, StopEndsAWaitForAReplyThatNeverComes) {
    const ReplyBound bound(60);
    SimulatorProcess sim({"--silent", measurementCommand});
    Measurement run(sim, Link::Tcp);
    run.sr.begin();
    ASSERT_TRUE(
        fpp::test::waitFor([&] { return sim.commands().contains(measurementCommand); }, 20000));
    run.sr.set_stop();
    const bool ended = fpp::test::waitFor([&] { return run.recorder.finishedCount == 1; }, 10000);
    EXPECT_TRUE(ended) << "the stop did not end the wait";
    run.sr.wait();
    QCoreApplication::processEvents();

    const QStringList& e = run.recorder.events;
    ASSERT_GE(e.size(), 4);
    EXPECT_EQ(e.mid(e.size() - 4),
              (QStringList{"text Measurement stopped by user r", "disable true",
                           "text Disconnected b", "finished Stopped"}));
    EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
}

TEST(SheetResistivity, ReplyOfTheWrongShapeStillReturnsTheInstrumentToIdle) {
    // Looks at the instrument's side of the same fault that
    // AReplyOfTheWrongShapeIsReportedAsUnexpected follows through the signals, and over the link
    // the other runs use.
    SimulatorProcess sim({"--garbage", "smu1 measure"});
    Measurement run(sim, fpp::test::runLink());
    run.sr.run();
    EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
    EXPECT_TRUE(run.recorder.has("text Disconnected b"));
}

// Every repeat's measurement exchange fails: each failure must still advance
// the count (else the run never ends), and a run without one valid reading
// is a warning, not "Measurement complete".
TEST(SheetResistivity, FailedRepeatsAdvanceTheCountAndNoValidReadingIsAWarning) {
    ProfileSettings s = quickRamp();
    s.repeats = 3;
    const QString measurement = "smu1 oneshot " + num(0.1 + 0.1 + 0.1);
    SimulatorProcess sim({"--garbage", measurement});
    Measurement run(sim, fpp::test::runLink(), s, /*save=*/true);
    run.sr.begin();
    const bool ended = fpp::test::waitFor([&] { return run.recorder.finishedCount == 1; }, 20000);
    if (!ended) {
        run.sr.set_stop();
        run.sr.wait();
    }
    ASSERT_TRUE(ended) << "the repeats never ended";

    EXPECT_EQ(sim.commands().count(measurement), 3);
    const QStringList& e = run.recorder.events;
    ASSERT_GE(e.size(), 4);
    EXPECT_EQ(e.mid(e.size() - 4),
              (QStringList{"warn None of the 3 repeats gave a valid reading, check the contact of "
                           "the probes with the sample and try again",
                           "disable true", "text Disconnected b", "finished Failed"}));
    EXPECT_EQ(run.recorder.of("result").size(), 0);
    EXPECT_FALSE(run.recorder.has("savedata"));
    EXPECT_FALSE(run.recorder.has("text Measurement complete g"));
    EXPECT_EQ(run.recorder.result.validRepeats, 0);
    EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
}

TEST(SheetResistivity, OnItsOwnThreadTheSignalsArriveInTheSameOrder) {
    SimulatorProcess sim;
    QStringList direct;
    {
        Measurement run(sim, fpp::test::runLink());
        run.sr.run();
        direct = run.recorder.events;
    }
    Measurement run(sim, fpp::test::runLink());
    QEventLoop loop;
    QObject::connect(&run.sr, &SheetResistivity::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    run.sr.begin();
    loop.exec();
    QCoreApplication::processEvents(); // queued signals emitted just before the end
    ASSERT_EQ(run.recorder.finishedCount, 1);
    ASSERT_TRUE(run.sr.wait(0));
    EXPECT_EQ(run.recorder.events, direct);
}

// The engine owns its worker: a begin() while a run goes on starts nothing
// more, a later begin() runs again on a worker of its own, never the caller's
// thread, and an engine that goes with a run on its worker asks it to stop and
// joins it, the instrument left idle.
TEST(SheetResistivity, TheWorkerRunsOneBegunRunAtATimeAndGoesWithTheEngine) {
    SimulatorProcess sim;
    {
        Measurement run(sim, fpp::test::runLink());
        QList<QThread*> threads;
        QObject::connect(
            &run.sr, &SheetResistivity::runFinished, &run.sr,
            [&threads](const RunResult&) { threads << QThread::currentThread(); },
            Qt::DirectConnection);
        run.sr.begin();
        EXPECT_TRUE(run.sr.isRunning());
        run.sr.begin(); // the first run is still going
        ASSERT_TRUE(run.sr.wait(30000));
        EXPECT_FALSE(run.sr.isRunning());
        EXPECT_EQ(run.recorder.finishedCount, 1);
        run.sr.begin();
        ASSERT_TRUE(run.sr.wait(30000));
        EXPECT_EQ(run.recorder.finishedCount, 2);
        ASSERT_EQ(threads.size(), 2);
        EXPECT_NE(threads[0], QThread::currentThread());
        EXPECT_NE(threads[1], QThread::currentThread());
        EXPECT_EQ(run.recorder.result.outcome, RunOutcome::Completed);
    }

    const ReplyBound bound(60);
    SimulatorProcess silent({"--silent", measurementCommand});
    {
        // No recorder: nothing but the engine is left to hear the run's end.
        SheetResistivity sr;
        ProfileSettings settings = quickRamp();
        settings.connectionType = fpp::test::connectionType(Link::Tcp);
        handOver(sr, settings, fpp::test::linkAddress(silent, Link::Tcp), false);
        sr.begin();
        ASSERT_TRUE(fpp::test::waitFor(
            [&] { return silent.commands().contains(measurementCommand); }, 20000));
    } // a wait for a reply that never comes, ended by the engine's going
    EXPECT_TRUE(fpp::test::waitFor(
        [&] { return silent.commands().last() == QStringLiteral("io digital write 54 0"); }, 5000))
        << silent.commands().join(QLatin1Char('\n')).toStdString();
}

TEST(SheetResistivity, ARunConvertsItsOwnCopyOfTheTargetAndLeavesTheSettingAsSet) {
    SimulatorProcess sim;
    Measurement run(sim, fpp::test::runLink());
    run.sr.run();
    // A copy, because the next run replaces the result.
    const RunResult first = run.sr.lastResult();
    run.sr.run(); // no new hand-over: the same settings again
    EXPECT_DOUBLE_EQ(first.targetCurrent, 0.005);
    // 5 mA must become 0.005 A both times. If the run converted the setting in place, the second
    // would start from 0.005 and end at 5e-06.
    EXPECT_DOUBLE_EQ(run.sr.lastResult().targetCurrent, 0.005);
    EXPECT_DOUBLE_EQ(run.sr.settings().i_target, 5);
    // The top ramp voltage is sent once per run, which shows that both ramps went the whole way.
    EXPECT_EQ(sim.commands().count("smu1 set voltage 0.30000000000000004"), 2);
}

TEST(SheetResistivity, TheResultHandedOutIsTheOneSaveResultsSaves) {
    SimulatorProcess sim({"--serial", "B9004687002A", "--model", "R-860"});
    Measurement run(sim, fpp::test::runLink(), quickRamp(), /*save=*/true);
    run.sr.run();
    ASSERT_EQ(run.recorder.finishedCount, 1);
    const RunResult& r = run.recorder.result;
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_EQ(r.message, "Measurement complete");
    EXPECT_EQ(r.model, "R-860");
    ASSERT_TRUE(r.serialNumber.has_value());
    // The serial number's text read as one hexadecimal number gives the same digits as the
    // simulator was started with.
    EXPECT_EQ(r.serialNumber->encode(), 0xB9004687002AULL);
    EXPECT_EQ(r.smuV.size(), 4);
    EXPECT_EQ(r.sheetResistances.size(), 2);
    EXPECT_EQ(r.validRepeats, 2);
    // Equal times are allowed, as a simulated run can be shorter than the clock's resolution.
    EXPECT_LE(r.started, r.ended);
    EXPECT_EQ(r.settings.R740addr, run.address);

    // The records saved at the end of the run and those Save Results builds
    // afterwards are one and the same.
    const Table savedIv = run.recorder.iv, savedResults = run.recorder.records,
                savedSettings = run.recorder.settings;
    // Sends the records again and overwrites those in the recorder, which is why copies were taken
    // first.
    run.sr.create_save_data();
    EXPECT_EQ(run.recorder.iv, savedIv);
    EXPECT_EQ(run.recorder.records, savedResults);
    EXPECT_EQ(run.recorder.settings, savedSettings);
    EXPECT_EQ(run.recorder.iv.size(), 5u); // header and four ramp points
}

MeasurementOptions reversal(double limitPercent = 1.0) {
    MeasurementOptions o;
    o.reverseCurrent = true;
    o.reverseLimitPercent = limitPercent;
    return o;
}

// The factor the run takes for the quick ramp's sample, which the simulated
// sample presents so that the true result is the sample's sheet resistance.
double quickRampFactor() {
    const ProfileSettings s = quickRamp();
    return Correction::factor(s.probeSpacing, s.geometry, s.diameter, s.longSide, s.shortSide);
}

// With the current reversed each repeat takes +V and -V after one 0 V
// reference and returns to 0 V; the ramp and the end are those of any run.
TEST(CurrentReversalRun, EachRepeatMeasuresBothDirectionsAgainstOneReference) {
    for (const char* model : {"R740", "R-860"}) {
        SimulatorProcess sim({"--model", model});
        Measurement run(sim, fpp::test::runLink());
        run.sr.set_options(reversal());
        run.sr.run();

        double v = 0;
        QStringList ramp{"0"};
        for (int i = 0; i < 3; ++i)
            ramp << num(v += 0.1);
        EXPECT_EQ(sim.commands(), expectedRun(QString(model) == "R-860", ramp, 2,
                                              num((v + 0.1) - 0.1), /*reversed=*/true))
            << model;
        const QStringList texts = run.recorder.of("text");
        ASSERT_GE(texts.size(), 3);
        EXPECT_EQ(texts.mid(texts.size() - 3),
                  (QStringList{"text Forward/reverse difference: 0.00 %", "text Disconnected b",
                               "text Measurement complete g"}));
        EXPECT_EQ(run.recorder.result.forwardSheetResistances.size(), 2);
        EXPECT_EQ(run.recorder.result.reverseSheetResistances.size(), 2);
        EXPECT_FALSE(run.recorder.result.directionsDisagree);
    }
}

// A thermoelectric EMF E that comes with the current survives the 0 V
// reference: a forward-only repeat reads F * pi / ln 2 * E / I too much,
// here F * 4.53236 * 0.5 mV / 5 mA = F * 0.453236 ohm/sq (0.431 at F =
// 0.9508). The half-differences cancel it; each direction alone is off by
// that much either way, 2 * 0.431 / 100 = 0.86 % apart, inside the 1 % limit.
TEST(CurrentReversalRun, ReversalCancelsAThermoelectricEmfThatAForwardRunReads) {
    const double factor = quickRampFactor();
    const double emfError = factor * (3.141592653589793 / 0.6931471805599453) * 0.0005 / 0.005;
    const double noiseBound = 0.01; // ohm/sq: 2 uV of noise on about 0.12 V
    for (const bool reversed : {false, true}) {
        SimulatorProcess sim({"--sheet-resistance", "100", "--geometry-factor", num(factor),
                              "--thermal-emf", "0.0005", "--noise", "2e-6", "--seed", "5"});
        ProfileSettings s = quickRamp();
        s.repeats = 5;
        Measurement run(sim, fpp::test::runLink(), s);
        if (reversed)
            run.sr.set_options(reversal());
        run.sr.run();

        const RunResult& r = run.recorder.result;
        ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(r.factor.value, factor);
        ASSERT_EQ(run.recorder.results.size(), 5);
        double mean = 0;
        for (double rs : run.recorder.results)
            mean += rs / 5;
        EXPECT_NEAR(mean, reversed ? 100 : 100 + emfError, noiseBound) << reversed;
        if (!reversed) {
            EXPECT_TRUE(r.forwardSheetResistances.isEmpty());
            EXPECT_FALSE(run.recorder.of("text").join('\n').contains("Forward/reverse"));
            continue;
        }
        ASSERT_EQ(r.forwardSheetResistances.size(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(r.forwardSheetResistances[i], 100 + emfError, 2 * noiseBound);
            EXPECT_NEAR(r.reverseSheetResistances[i], 100 - emfError, 2 * noiseBound);
        }
        EXPECT_TRUE(run.recorder.has("text Forward/reverse difference: 0.86 %"));
        EXPECT_FALSE(r.directionsDisagree);
    }
}

// A rectifying contact that lets the fraction a of the negative current
// bypass the inner probes: forward reads the true 100 ohm/sq, reverse
// 100 (1 - a), 100 a / (1 - a / 2) percent apart; the half-difference result
// is 100 (1 - a / 2). Past the limit the run warns in the warning colour and
// still shows and saves its result.
struct Asymmetry {
    const char* name;
    double fraction;
    double limitPercent;
    const char* limit; // as the warning writes it
    const char* difference;
    bool warns;
};

class AsymmetricContact : public ::testing::TestWithParam<Asymmetry> {};

TEST_P(AsymmetricContact, WarnsPastTheLimitOnly) {
    const Asymmetry& c = GetParam();
    SimulatorProcess sim({"--sheet-resistance", "100", "--geometry-factor", num(quickRampFactor()),
                          "--contact-asymmetry", num(c.fraction)});
    Measurement run(sim, fpp::test::runLink(), quickRamp(), /*save=*/true);
    run.sr.set_options(reversal(c.limitPercent));
    run.sr.run();

    const RunResult& r = run.recorder.result;
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_EQ(r.directionsDisagree, c.warns);
    ASSERT_EQ(r.sheetResistances.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(r.sheetResistances[i], 100 * (1 - c.fraction / 2), 1e-9);
        EXPECT_NEAR(r.forwardSheetResistances[i], 100, 1e-9);
        EXPECT_NEAR(r.reverseSheetResistances[i], 100 * (1 - c.fraction), 1e-9);
    }
    const QString line = QStringLiteral("text Forward/reverse difference: %1 %").arg(c.difference);
    const QString warning = QStringLiteral("text Forward and reverse current differ by %1 % (limit "
                                           "%2 %): check the probe contacts r")
                                .arg(c.difference, c.limit);
    const QStringList& e = run.recorder.events;
    const int at = int(e.indexOf(line));
    ASSERT_GE(at, 0) << e.join('\n').toStdString();
    EXPECT_EQ(e.contains(warning), c.warns) << e.join('\n').toStdString();
    EXPECT_EQ(e.mid(at + 1, 1), QStringList{c.warns ? warning : QStringLiteral("result 2")});
    EXPECT_TRUE(run.recorder.has("result 2"));
    EXPECT_TRUE(run.recorder.has("savedata"));
    EXPECT_TRUE(run.recorder.has("text Measurement complete g"));
    EXPECT_EQ(run.recorder.of("warn").size(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, AsymmetricContact,
    // 2 / 0.99 = 2.0202 %, 1.2 / 0.994 = 1.2072 %, 0.5 / 0.9975 = 0.5013 %.
    ::testing::Values(Asymmetry{"TwoPercentPastTheDefaultLimit", 0.02, 1.0, "1", "2.02", true},
                      Asymmetry{"JustPastTheLimit", 0.012, 1.0, "1", "1.21", true},
                      Asymmetry{"HalfAPercentWithin", 0.005, 1.0, "1", "0.50", false},
                      Asymmetry{"WithinAWiderLimit", 0.02, 2.5, "2.5", "2.02", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The reverse half of a repeat never answered: a stop while the run waits
// for it, or the line given up after two such repeats. Either way the source
// goes back to 0 V and the instrument ends idle.
struct ReverseHalfEnd {
    const char* name;
    const char* model;
    bool stop;
};

class ReverseHalf : public ::testing::TestWithParam<ReverseHalfEnd> {};

TEST_P(ReverseHalf, EndsWithTheInstrumentIdle) {
    const ReverseHalfEnd& c = GetParam();
    const QString reverse = "smu1 oneshot " + num(-(0.1 + 0.1 + 0.1));
    const ReplyBound bound(c.stop ? 60 : 0.5);
    SimulatorProcess sim({"--silent", reverse, "--model", c.model});
    Measurement run(sim, Link::Tcp);
    run.sr.set_options(reversal());
    run.sr.begin();
    if (c.stop) {
        ASSERT_TRUE(fpp::test::waitFor([&] { return sim.commands().contains(reverse); }, 20000));
        run.sr.set_stop();
    }
    const bool ended = fpp::test::waitFor([&] { return run.recorder.finishedCount == 1; }, 20000);
    if (!ended)
        run.sr.set_stop();
    run.sr.wait();
    QCoreApplication::processEvents();
    ASSERT_TRUE(ended);

    EXPECT_EQ(run.recorder.events.last(), c.stop ? "finished Stopped" : "finished Failed");
    EXPECT_EQ(sim.commands().count(reverse), c.stop ? 1 : 2);
    QStringList tail{reverse, c.stop ? "smu1 oneshot 0" : "smu1 set voltage 0", "product id"};
    if (QString(c.model) == "R-860")
        tail << "smu1 set enabled 0"
             << "vsense1 set enabled 0";
    tail << "io digital write 54 0";
    const QStringList& log = sim.commands();
    EXPECT_EQ(log.mid(log.size() - tail.size()), tail) << log.join(QChar(0x0a)).toStdString();
    EXPECT_TRUE(run.recorder.has("disable true"));
    EXPECT_EQ(run.recorder.of("result").size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, ReverseHalf,
                         ::testing::Values(ReverseHalfEnd{"StopOlder", "R740", true},
                                           ReverseHalfEnd{"StopNewer", "R-860", true},
                                           ReverseHalfEnd{"SilentLineOlder", "R740", false},
                                           ReverseHalfEnd{"SilentLineNewer", "R-860", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SheetResistivity, SettersStoreTheRangeTableAndKeepValuesOnUnknownIndexes) {
    SheetResistivity sr;
    // The setters take a zero-based index, so 2 is range 3. The same call sets the unit, the limit
    // in amperes and its text; the limit of 2.1 mA lies a little above the 2000 µA shown to the
    // user.
    sr.set_range(2);
    EXPECT_EQ(sr.settings().range_, 3);
    EXPECT_EQ(sr.settings().i_unit, 1e-06);
    EXPECT_EQ(sr.settings().i_limit, 0.0021);
    EXPECT_EQ(sr.settings().ilimitstr, QString::fromUtf8("2000 \u00B5A"));
    sr.set_osr(4);
    EXPECT_EQ(sr.settings().osr, 5);
    sr.set_smu(1);
    // There is no such index: the call is ignored and the smu2 chosen just before stays.
    sr.set_smu(5);
    EXPECT_EQ(sr.settings().smu, "smu2");
    sr.set_thickness(400);
    // The setter takes micrometres and stores metres. This is the exact double of 400 x 1e-06, so
    // a division by 1e6, which rounds to 0.0004, would fail here.
    EXPECT_EQ(sr.settings().thickness, 0.00039999999999999996);
}

} // namespace

// A main of its own instead of GoogleTest's, because the event loops, timers and queued signals of
// these tests need an application object.
int main(int argc, char** argv) {
    // Created before the tests and alive until they have all run.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
