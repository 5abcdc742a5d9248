// SPDX-License-Identifier: MIT
// fpp-measure as a user runs it: output lines, exit status, files, Ctrl-C.
#include "MeasureFixture.h"
#include "measurement/files/CsvFile.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>

using fpp::test::SimulatorProcess;

namespace {

using MeasureCommand = fpp::test::MeasureFixture;
using fpp::test::Outcome;

// The simulator presents the physical correction of each sample (the
// reference values of the thick-film series and the method of images, not the
// program's own numbers); the program must give the true sheet resistance
// back, and say so in a note where its factor comes from beyond the tables.
TEST_F(MeasureCommand, TrueSheetResistanceInAndBeyondTheTables) {
    const struct {
        QStringList sample;
        double physics; // geometric x thickness factor of the sample
        const char* note;
        double tolerance; // relative: a table gives four digits
        // The factor the program takes where it is no physics (a published
        // value): the result is then off by used / physics. 0: the physics.
        double used = 0;
    } cases[] = {
        // In a table: 10 x 10 spacings, published 0.9313 (physics 0.931261).
        {{"--spacing", "1", "--length", "10", "--width", "10"}, 0.931261, nullptr, 1e-4},
        // A small rectangle below the tables, 3 x 2 spacings.
        {{"--spacing", "1", "--length", "3", "--width", "2"},
         0.418718,
         "note: Correction factor 0.4187 computed by the method of images beyond the published "
         "table",
         1e-6},
        // A thick film on a wide sample (factor 1 by rule): t/s = 12.
        {{"--spacing", "0.5", "--length", "600", "--width", "600", "--thickness", "6000"},
         0.115465,
         "note: Thickness correction factor 0.1155 computed from the thick-film series beyond the "
         "published table",
         1e-5},
        // 4 x 3 spacings: the published a * r + b column gives 0.0535 * 4/3 + 0.4887 = 0.56003,
        // 4.9 % under the physics; the note says so, Exact mode takes the physics.
        {{"--spacing", "1", "--length", "4", "--width", "3"},
         0.589053,
         "note: the published table gives 0.5600 here; the method of images gives 0.5891 "
         "(\u22124.9 %); --factors exact uses it",
         1e-4,
         0.0535 * 4.0 / 3.0 + 0.4887},
        {{"--spacing", "1", "--length", "4", "--width", "3", "--factors", "exact"},
         0.589053,
         nullptr,
         1e-5},
    };
    for (const auto& c : cases) {
        SimulatorProcess sim({"--sheet-resistance", "250", "--geometry-factor",
                              QString::number(c.physics, 'g', 10)});
        const Outcome o = run(quick(sim, QStringList(c.sample) << "--no-save"));
        ASSERT_EQ(o.exit, 0) << o.out.join('\n').toStdString();
        EXPECT_EQ(o.out.filter("note: ").size(), c.note ? 1 : 0) << o.out.join('\n').toStdString();
        if (c.note) {
            EXPECT_TRUE(o.out.contains(c.note)) << o.out.join('\n').toStdString();
        }
        const QString line = o.out.filter("Sheet resistance: ").value(0);
        const double rs = line.section(' ', 2, 2).toDouble();
        const double expected = c.used > 0 ? c.used / c.physics : 1.0;
        EXPECT_NEAR(rs / 250 / expected, 1, std::max(c.tolerance, 5e-4)) << line.toStdString();
    }
}

// Exact mode takes the thick-film series below t/s = 0.4 too, where the
// published rule gives 1: t/s = 0.35 gives 0.999849 (the series summed to
// 2 000 000 terms), on a disc of 600 spacings 0.999976 (ln 2 / (ln 2 +
// ln((q+3)/(q-3))), q = 600^2). The run document names the mode and holds
// both modes' factors.
TEST_F(MeasureCommand, ExactModeFactorsAndTheRunDocument) {
    SimulatorProcess sim;
    const Outcome o = run(quick(sim) << "--spacing"
                                     << "1"
                                     << "--geometry"
                                     << "Circular"
                                     << "--diameter"
                                     << "600"
                                     << "--thickness"
                                     << "350"
                                     << "--factors"
                                     << "exact"
                                     << "--json"
                                     << "--no-save");
    ASSERT_EQ(o.exit, 0) << o.err.toStdString();
    const QJsonObject correction =
        QJsonDocument::fromJson(o.out.join('\n').toUtf8()).object().value("correction").toObject();
    EXPECT_EQ(correction.value("mode").toString(), "exact");
    const QJsonObject exact = correction.value("exact").toObject();
    const QJsonObject published = correction.value("published").toObject();
    EXPECT_NEAR(exact.value("thickness").toDouble(), 0.9998494449, 1e-7);
    EXPECT_NEAR(exact.value("geometric").toDouble(), 0.9999759557, 1e-9);
    EXPECT_EQ(published.value("thickness").toDouble(), 1.0);
    EXPECT_EQ(published.value("geometric").toDouble(), exact.value("geometric").toDouble());
    EXPECT_EQ(correction.value("thickness").toObject().value("value").toDouble(),
              exact.value("thickness").toDouble());
    EXPECT_EQ(correction.value("thickness").toObject().value("source").toString(), "formula");
    EXPECT_TRUE(o.err.contains("Thickness correction factor: 0.9998")) << o.err.toStdString();
}

TEST_F(MeasureCommand, BadMeasurementOptionsAreRefusedByName) {
    SimulatorProcess sim;
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--factors", "physics"}, "--factors must be published or exact"},
        {{"--reverse-limit", "0"}, "--reverse-limit must be a number from 0.01 to 100 %"},
        {{"--temperature", "nan"}, "--temperature must be a number from -200 to 600 \u00B0C"},
        {{"--spacing-tolerance", "-0.1"}, "--spacing-tolerance must be a number from 0 to 1 mm"},
    };
    for (const auto& c : cases) {
        const Outcome o = run(quick(sim) << c.arguments << "--no-save");
        EXPECT_EQ(o.exit, 2) << c.message;
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.message))) << o.err.toStdString();
    }
}

TEST_F(MeasureCommand, CompletedRunPrintsEveryMessageAndTheResultAndSavesItsFiles) {
    SimulatorProcess sim({"--sheet-resistance", "250"});
    const Outcome o = run(quick(sim) << "--name"
                                     << "Film A");
    ASSERT_EQ(o.exit, 0) << o.err.toStdString();
    EXPECT_EQ(o.out.first(), "Connected");
    EXPECT_TRUE(o.out.contains("Correction factor: 0.9508"));
    // The paths as the system writes them.
    const auto savedTo = [this](const char* file) {
        return "Saved to: " + QDir::toNativeSeparators(home.filePath(file));
    };
    const int saving = int(o.out.indexOf("Saving..."));
    ASSERT_GE(saving, 0);
    EXPECT_EQ(o.out.mid(saving, 8),
              (QStringList{"Saving...", savedTo("I-V/Film A Current-voltage-sweep.csv"),
                           savedTo("Film A Sheet-resistance.csv"),
                           savedTo("Settings/Film A Settings.csv"), savedTo("Film A Run.json"),
                           "Data saved", "Disconnected", "Measurement complete"}));
    // The sample presents no finite-size correction to the simulator, so the
    // engine's factor for a 20 x 15 mm sample scales the true value.
    ASSERT_GE(o.out.size(), 2);
    EXPECT_TRUE(o.out[o.out.size() - 2].startsWith("Sheet resistance: 237.7 \u03A9/square \u00B1 "))
        << o.out.join('\n').toStdString();
    // No accuracy entered: the uncertainty says what it leaves out.
    EXPECT_TRUE(o.out.last().startsWith("Expanded uncertainty (k = 2): \u00B1 "))
        << o.out.last().toStdString();
    EXPECT_TRUE(o.out.last().endsWith("\u03A9/square (instrument accuracy not entered)"))
        << o.out.last().toStdString();

    EXPECT_TRUE(QFile::exists(home.filePath("I-V/Film A Current-voltage-sweep.csv")));
    EXPECT_TRUE(QFile::exists(home.filePath("Film A Sheet-resistance.csv")));
    const auto settings = CsvFile::read(home.filePath("Settings/Film A Settings.csv"));
    ASSERT_TRUE(settings.ok);
    EXPECT_EQ(settings.rows[4], (QStringList{"Target Current (A)", "0.005"}));
}

TEST_F(MeasureCommand, WithThicknessPrintsResistivityAndConductivity) {
    SimulatorProcess sim;
    const Outcome o = run(quick(sim) << "--thickness"
                                     << "1.5"
                                     << "--no-save");
    ASSERT_EQ(o.exit, 0) << o.err.toStdString();
    ASSERT_GE(o.out.size(), 6);
    const QStringList tail = o.out.mid(o.out.size() - 6);
    const char* const starts[] = {"Sheet resistance: ", "Expanded uncertainty (k = 2): ",
                                  "Resistivity: ",      "Expanded uncertainty (k = 2): ",
                                  "Conductivity: ",     "Expanded uncertainty (k = 2): "};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(tail[i].startsWith(QString::fromUtf8(starts[i]))) << tail[i].toStdString();
    EXPECT_TRUE(tail[3].endsWith("\u03A9.m (instrument accuracy not entered)"))
        << tail[3].toStdString();
    EXPECT_TRUE(tail[5].endsWith("S/m (instrument accuracy not entered)")) << tail[5].toStdString();
    // Nothing saved (on Windows the test's settings folder, "settings", is
    // also "Settings": names there differ in case only).
    EXPECT_FALSE(QFile::exists(home.filePath("I-V")));
    EXPECT_TRUE(QDir(home.filePath("Settings")).entryList({"*.csv"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(home.path()).entryList({"*.csv", "*.json"}, QDir::Files).isEmpty());
}

struct BadOption {
    QStringList args;
    const char* message;
};

TEST_F(MeasureCommand, OptionsOutsideTheWindowsLimitsAreRefusedNamingTheLimit) {
    const BadOption cases[] = {
        {{"--range", "6"}, "--range must be a whole number from 1 to 5"},
        {{"--smu", "3"}, "--smu must be 1 or 2"},
        {{"--vsense", "0"}, "--vsense must be 1 or 2"},
        {{"--samples", "1000"}, "--samples must be a power of two from 128 to 32768"},
        {{"--spacing", "7"}, "--spacing must be a number from 0.001 to 5.0 (mm)"},
        {{"--range", "3", "--target", "2500"},
         "--target must be a number from -2000.0 to 2000.0 (\u03BCA) on range 3"},
        {{"--vmax", "abc"}, "--vmax must be a number from -10.0 to 10.0 (V)"},
        {{"--geometry", "Square"}, "--geometry must be Rectangular or Circular"},
        {{"--frequency", "5"}, "unknown option --frequency"},
        {{"--settings", "/no/such/file.csv"}, "File not found, please choose a different file"},
#ifndef _WIN32 // a device as a path
        {{"--settings", "/dev/zero"},
         "cannot use /dev/zero: Not a settings file: not a regular file"},
#endif
        // Not numbers, though the C library reads them as such.
        {{"--spacing", "nan"}, "--spacing must be a number from 0.001 to 5.0 (mm)"},
        {{"--vmax=inf"}, "--vmax must be a number from -10.0 to 10.0 (V)"},
        {{"--vinc", "-nan"}, "--vinc must be a number from"},
        {{"--target", "1e400"}, "--target must be a number from -200.0 to 200.0 (mA) on range 1"},
        {{"--thickness", "NaN"}, "--thickness must be a number from"},
        // The conventions of the option line.
        {{"--vmax=1", "--vmax", "2"}, "--vmax given more than once"},
        {{"--no-save", "--no-save"}, "--no-save given more than once"},
        {{"--no-save=yes"}, "--no-save takes no value"},
        {{"--repeats", "2", "--vmax"}, "--vmax needs a value"},
        {{"--", "--vmax", "1"}, "unexpected argument --vmax"},
        {{"--search", "--address=/dev/ttyUSB0"}, "--address and --search exclude each other"},
        // Addresses, checked before any instrument is touched.
        {{"--address", "127.0.0.1"},
         "--address: 127.0.0.1 is a network address; use --connection Ethernet"},
        {{"--address", "127.0.0.1:99999", "--connection", "Ethernet"},
         "--address: The port 99999 of the address '127.0.0.1:99999' is outside 1 to 65535"},
        {{"--address", "127.0.0.1:99999"}, "is outside 1 to 65535"},
        {{"--connection=Ethernet", "--address=localhost:abc"},
         "--address: The port 'abc' of the address 'localhost:abc' is not a number"},
        {{"--connection", "Ethernet", "--address", "1.2.3"}, "'1.2.3' is not an IPv4 address"},
        {{"--connection", "Ethernet", "--address", "/dev/ttyUSB0"},
         "--address: /dev/ttyUSB0 is a serial port; use --connection USB"},
        // The accuracy file is read before the instrument is touched.
        // (On Windows the path is on the current drive, in its own separators.)
        {{"--accuracy", "/no/such/accuracy.csv"}, "--accuracy: cannot read "},
        {{"--accuracy", FPP_MEASURE_PATH},
         ": line 1: expected the header \"range,current % of reading,current offset A,"},
    };
    for (const auto& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.exit, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.message))) << o.err.toStdString();
    }
}

TEST_F(MeasureCommand, AFailedInputCheckIsAWarning) {
    SimulatorProcess sim;
    const Outcome o = run(quick(sim, {"--vmax", "1", "--vinc", "2"}));
    EXPECT_EQ(o.exit, 3);
    EXPECT_EQ(o.out, (QStringList{
                         "warning: Voltage increment cannot be greater than the maximum voltage"}));
    EXPECT_TRUE(sim.commands().isEmpty());
}

#ifndef _WIN32 // a file-size limit set by a POSIX shell
// A save the system refuses (here: a file-size limit of 0, which fails every
// write to a file, with SIGXFSZ ignored as a shell's trap leaves it) ends
// with a warning naming the folder and the reason, and exit status 3.
TEST_F(MeasureCommand, AFailedSaveIsAWarningAndLeavesNoFile) {
    SimulatorProcess sim;
    process.start(
        "/bin/sh",
        QStringList{"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"", FPP_MEASURE_PATH}
            << quick(sim));
    const Outcome o = finish();
    EXPECT_EQ(o.exit, 3) << o.out.join('\n').toStdString();
    const QString warning = "warning: Unable to write data files in \"" + home.path() + "/I-V\" (" +
                            QString::fromLocal8Bit(std::strerror(EFBIG)) + "), saving cancelled";
    EXPECT_TRUE(o.out.contains(warning)) << o.out.join('\n').toStdString();
    EXPECT_FALSE(o.out.contains("Data saved"));
    EXPECT_FALSE(o.out.filter("Saved to").size());
    EXPECT_FALSE(QFile::exists(home.filePath("Sample 1 Sheet-resistance.csv")));
    EXPECT_TRUE(
        QDir(home.filePath("I-V")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
#endif

// A save folder or sample name that cannot take the files ends the run
// before the instrument is touched, with a warning and exit status 3.
TEST_F(MeasureCommand, TheSaveTargetIsCheckedBeforeTheInstrumentIsTouched) {
    SimulatorProcess sim;
    const QString missing = QStringLiteral("warning: Directory does not exist: \"%1\"")
                                .arg(QDir::toNativeSeparators(home.filePath("missing")));
    const struct {
        QStringList args;
        QString warning;
    } cases[] = {
        {{"--name", "../escaped"},
         "warning: Sample name cannot contain \"/\": the files would leave the save directory"},
        {{"--name", ".."}, "warning: Sample name cannot be \"..\": it names a folder"},
        {{"--save-dir", home.filePath("missing")}, missing},
        {{"--save-dir", "missing"}, missing}, // relative, from the working directory
    };
    process.setWorkingDirectory(home.path());
    for (const auto& c : cases) {
        const Outcome o = run(quick(sim, c.args));
        EXPECT_EQ(o.exit, 3) << c.args.join(' ').toStdString();
        EXPECT_EQ(o.out, QStringList{c.warning});
    }
    EXPECT_TRUE(sim.commands().isEmpty());
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList());
}

// A relative save folder is taken from the working directory.
TEST_F(MeasureCommand, ARelativeSaveFolderIsTakenFromTheWorkingDirectory) {
    SimulatorProcess sim;
    ASSERT_TRUE(QDir(home.path()).mkdir("runs"));
    process.setWorkingDirectory(home.path());
    const Outcome o = run(quick(sim, {"--save-dir", "runs", "--name", "Film"}));
    ASSERT_EQ(o.exit, 0) << o.out.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath("runs/Film Sheet-resistance.csv")));
    EXPECT_TRUE(QFile::exists(home.filePath("runs/I-V/Film Current-voltage-sweep.csv")));
}

// A settings file's values beyond the limits are held at the limits as the
// window holds them, each with a warning line (the run itself completes, so
// its status stays 0); a non-number is a load error.
TEST_F(MeasureCommand, SettingsFileValuesBeyondTheLimitsAreWarnedAndNonNumbersRefused) {
    SimulatorProcess sim;
    const QByteArray head = "Connection Type," + linkConnection().toLatin1() +
                            "\r\nRange,1\r\nSample per Point,2048\r\n"
                            "Probe Spacing (mm),";
    const QByteArray tail = "\r\nTarget Current (A),0.005\r\nMaximum Voltage (V),10\r\n"
                            "Voltage Increment (V),0.1\r\nRepeats,2\r\nGeometry,Rectangular\r\n"
                            "Long Side (mm),20\r\nShort Side (mm),15\r\nThickness (m),0\r\n";
    const QString file = home.filePath("wide.csv");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(head + "9" + tail);
    out.close();
    Outcome o = run({"--settings", file, "--address", linkAddress(sim), "--no-save"});
    EXPECT_EQ(o.exit, 0); // the run went on with the limit
    EXPECT_EQ(o.out.first(),
              "warning: Settings file: Probe spacing 9 mm is beyond the limit 5 mm; 5 mm is used");
    EXPECT_TRUE(o.out.contains("Measurement complete")) << o.out.join('\n').toStdString();

    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(head + "nan" + tail);
    out.close();
    o = run({"--settings", file, "--address", linkAddress(sim), "--no-save"});
    EXPECT_EQ(o.exit, 2);
    EXPECT_TRUE(o.err.contains("cannot use " + file + ": Error loading file"))
        << o.err.toStdString();
    EXPECT_TRUE(o.out.isEmpty());
}

TEST_F(MeasureCommand, ARefusedRampIsAWarning) {
    SimulatorProcess sim({"--sheet-resistance", "0"});
    const Outcome o = run(quick(sim));
    EXPECT_EQ(o.exit, 3);
    EXPECT_TRUE(o.out.contains(
        "warning: No change in voltage measured, try using a higher target current"));
    EXPECT_EQ(o.out.last(), "Disconnected");
}

// The point is the serial link itself: the simulator's own serial line must
// be among the ports found.
TEST_F(MeasureCommand, SearchesTheSerialPortsWhenNoAddressIsGiven) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim;
    QProcessEnvironment env = process.processEnvironment();
    env.insert("MALVORIN_EXTRA_PORTS", sim.ptyPath());
    process.setProcessEnvironment(env);
    QStringList args = quick(sim);
    args.removeAt(0);
    args.removeAt(0); // no --address
    const Outcome o = run(args << "--no-save");
    ASSERT_EQ(o.exit, 0) << o.err.toStdString() << o.out.join('\n').toStdString();
    // The machine's own ports are searched too; one that another program
    // holds at the moment adds an "Error communicating with" line before the
    // list, which is not this test's concern.
    EXPECT_EQ(o.out.value(0), "Searching USB ports for connected systems...");
    const int found = int(o.out.indexOf("Systems found at the following USB ports:"));
    ASSERT_GE(found, 1) << o.out.join('\n').toStdString();
    EXPECT_EQ(o.out.value(found + 1), sim.ptyPath());
}

#ifndef _WIN32 // POSIX signals and a shell pipe (StopSignalsTest has the console events)
// Ctrl-C, SIGTERM (timeout, a service manager, a logout) and SIGHUP (a closed
// terminal) stop the run at its next stop point; the end sequence leaves the
// instrument idle (output 54 low) before the program exits.
TEST_F(MeasureCommand, SignalsStopTheRunAndLeaveTheInstrumentIdle) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    const std::pair<int, int> cases[] = {
        {SIGINT, 3}, {SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP}};
    for (const auto& [signal, status] : cases) {
        SimulatorProcess sim({"--reading-time", "0.05"});
        start(slow(sim));
        ASSERT_TRUE(fpp::test::waitFor(
            [&] { return sim.commands().contains("smu1 set voltage 0.02"); }, 20000));
        ::kill(pid_t(process.processId()), signal);
        const Outcome o = finish();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(o.exit, status) << signal;
        EXPECT_TRUE(o.out.contains("Measurement stopped by user")) << signal;
        EXPECT_TRUE(sim.commands().contains("smu1 oneshot 0")) << signal;
        EXPECT_EQ(sim.commands().last(), "io digital write 54 0") << signal;
    }
}

// `fpp-measure ... | head -1`: the first write after the reader is gone
// stops the run like Ctrl-C.
TEST_F(MeasureCommand, AClosedOutputStopsTheRunAndLeavesTheInstrumentIdle) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim({"--reading-time", "0.05"});
    QProcess shell;
    shell.setProcessEnvironment(process.processEnvironment());
    shell.start("bash", QStringList{"-c", R"("$0" "$@" | head -1; exit "${PIPESTATUS[0]}")",
                                    FPP_MEASURE_PATH} +
                            slow(sim));
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 128 + SIGPIPE) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(shell.readAllStandardOutput(), "Connected\n");
    EXPECT_TRUE(sim.commands().contains("smu1 oneshot 0"));
    EXPECT_EQ(sim.commands().last(), "io digital write 54 0");
}
#endif

// The window's network variables point the search and the link.
TEST_F(MeasureCommand, EnvironmentGivesTheNetworkDefaults) {
    SimulatorProcess sim;
    QProcessEnvironment env = process.processEnvironment();
    env.insert("FPP_BROADCAST_ADDRESS", "127.0.0.1");
    env.insert("FPP_DISCOVERY_PORT", QString::number(sim.udpPort()));
    env.insert("FPP_TCP_PORT", QString::number(sim.tcpPort()));
    process.setProcessEnvironment(env);
    const QStringList ethernet{"--connection=Ethernet", "--target=5", "--vinc=0.1", "--repeats=2",
                               "--no-save"};
    Outcome o = run(ethernet);
    ASSERT_EQ(o.exit, 0) << o.err.toStdString() << o.out.join('\n').toStdString();
    EXPECT_EQ(o.out.mid(0, 3),
              (QStringList{"Searching network for connected systems...",
                           "Systems found at the following IP addresses:", "127.0.0.1"}))
        << o.out.join('\n').toStdString();
    o = run(ethernet + QStringList{"--address", "localhost"});
    ASSERT_EQ(o.exit, 0) << o.err.toStdString() << o.out.join('\n').toStdString();
    EXPECT_EQ(o.out.first(), "Connected");
    EXPECT_EQ(sim.commandsOn("serial"), QStringList());
    EXPECT_EQ(sim.commandsOn("tcp").last(), "io digital write 54 0");
}

TEST_F(MeasureCommand, VersionAndHelp) {
    Outcome o = run({"--version"});
    EXPECT_EQ(o.exit, 0);
    EXPECT_EQ(o.out, QStringList{"fpp-measure " FPP_PROJECT_VERSION});
    o = run({"-h"});
    EXPECT_EQ(o.exit, 0);
    EXPECT_TRUE(o.out.first().startsWith("usage: fpp-measure ")) << o.out.join('\n').toStdString();
}

// What the program prints reaches a pipe byte for byte: UTF-8 whatever the
// code page, every line ending in LF alone (no CR from a text-mode stream).
TEST_F(MeasureCommand, PrintsUtf8LinesEndingInLf) {
    const auto bytesOf = [this](const QStringList& args) {
        start(args);
        EXPECT_TRUE(process.waitForFinished(60000)) << args.join(' ').toStdString();
        return std::pair{process.readAllStandardOutput(), process.readAllStandardError()};
    };
    const auto [version, versionErr] = bytesOf({"--version"});
    EXPECT_EQ(version, QByteArray("fpp-measure " FPP_PROJECT_VERSION "\n"));
    EXPECT_EQ(versionErr, QByteArray());

    const auto [help, helpErr] = bytesOf({"--help"});
    EXPECT_TRUE(help.startsWith("usage: fpp-measure ")) << help.toStdString();
    EXPECT_TRUE(help.contains("in \xC2\xB5"
                              "A for"))
        << "the micro sign in UTF-8";
    EXPECT_TRUE(help.endsWith('\n'));
    EXPECT_FALSE(help.contains('\r'));

    // The argument comes back as given: read from the command line as
    // Unicode, written out in UTF-8.
    const auto [out, err] = bytesOf({"--", "\u03A9 \u0141 \u00FC"});
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(err.startsWith("fpp-measure: unexpected argument \xCE\xA9 \xC5\x81 \xC3\xBC\n"))
        << err.toStdString();
    EXPECT_FALSE(err.contains('\r'));
    EXPECT_EQ(out, QByteArray());
}

} // namespace

namespace {

// A result text as the fields write it, "237.7 Ω/square" or "1.572 mΩ/square",
// in the unit without prefix.
double siValue(const QString& text) {
    const QStringList words = text.trimmed().split(' ');
    const double value = words.value(0).toDouble();
    const QString unit = words.value(1);
    const std::pair<QChar, double> prefixes[] = {
        {QChar(u'm'), 1e-3}, {QChar(u'\u00B5'), 1e-6}, {QChar(u'k'), 1e3}, {QChar(u'M'), 1e6}};
    for (const auto& [prefix, scale] : prefixes)
        if (unit.startsWith(prefix) && unit.size() > 1 && unit != QStringLiteral("m"))
            return value * scale;
    return value;
}

} // namespace

// With a sample temperature the result also comes at the reference
// temperature, labelled with both, with its own uncertainty: 30 deg C and
// alpha 0.004/K to 23 deg C divide by d = 1.028; u(T) = 0.5 K adds
// c_T u(T) = Rs * 0.004 / d^2 * 0.5 to the corrected result's budget.
TEST_F(MeasureCommand, ATemperatureGivesTheResultAtTheReferenceTemperature) {
    SimulatorProcess sim({"--sheet-resistance", "250", "--noise", "0.001"});
    const Outcome o = run(quick(sim, {"--repeats", "5", "--no-save", "--temperature", "30", "--tcr",
                                      "0.004", "--temperature-uncertainty", "0.5"}));
    ASSERT_EQ(o.exit, 0) << o.err.toStdString();
    const int at = int(o.out.indexOf(QRegularExpression("Sheet resistance: .*")));
    ASSERT_GE(at, 0);
    ASSERT_GE(o.out.size(), at + 4) << o.out.join('\n').toStdString();
    const QString prefix =
        QStringLiteral("Sheet resistance at 23 \u00B0C (measured at 30 \u00B0C): ");
    ASSERT_TRUE(o.out[at + 2].startsWith(prefix)) << o.out[at + 2].toStdString();
    const QString expandedPrefix = QStringLiteral("Expanded uncertainty (k = 2): \u00B1 ");
    ASSERT_TRUE(o.out[at + 1].startsWith(expandedPrefix)) << o.out[at + 1].toStdString();
    ASSERT_TRUE(o.out[at + 3].startsWith(expandedPrefix)) << o.out[at + 3].toStdString();

    const double rs = siValue(o.out[at].section(": ", 1).section(QStringLiteral(" \u00B1"), 0, 0));
    const double u = siValue(o.out[at + 1].mid(expandedPrefix.size()).section(" (", 0, 0));
    const double rsRef = siValue(o.out[at + 2].mid(prefix.size()));
    const double uRef = siValue(o.out[at + 3].mid(expandedPrefix.size()).section(" (", 0, 0));
    const double d = 1.028;
    EXPECT_NEAR(rsRef, rs / d, 1e-3 * rs) << o.out.join('\n').toStdString();
    const double temperatureTerm = 2 * rs * 0.004 / (d * d) * 0.5;
    EXPECT_NEAR(uRef, std::hypot(u / d, temperatureTerm), 2e-3 * uRef)
        << o.out.join('\n').toStdString();
    EXPECT_GT(uRef, u / d); // the temperature's term is in it
}
