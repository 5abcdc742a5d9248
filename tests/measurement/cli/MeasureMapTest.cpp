// SPDX-License-Identifier: MIT
// Maps from the command line against the simulator's mapped sample: a wafer
// whose sheet resistance grows towards the edge, the probe moved by a stage
// command or by hand. The profile and the uniformity figures are worked out
// here from the profile itself.
#include "MeasureFixture.h"
#include "tests/support/MappedWafer.h"
#include "tests/support/SchemaValidator.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <csignal>
#include <functional>
#include <numeric>

namespace {

using fpp::test::MeasureFixture;
using fpp::test::Outcome;
using fpp::test::SimulatorProcess;

using fpp::test::wafer::centre;

class MeasureMap : public MeasureFixture {
protected:
    QString position() const { return home.filePath("position"); }

    SimulatorProcess mappedWafer() {
        return SimulatorProcess(fpp::test::wafer::simulatorOptions(position()));
    }

    // A stage that moves the probe by writing the simulator's position file;
    // it refuses to move to the site numbered `failAt` (0: never). A shell
    // script, on Windows a batch file.
    QString stage(int failAt = 0) {
#ifdef _WIN32
        const QString path =
            QDir::toNativeSeparators(home.filePath(QStringLiteral("stage-%1.cmd").arg(failAt)));
        const QString script = QStringLiteral("@echo off\r\n"
                                              "set n=0\r\n"
                                              "if exist \"%1.count\" set /p n=<\"%1.count\"\r\n"
                                              "set /a n=n+1\r\n"
                                              ">\"%1.count\" echo %n%\r\n"
                                              "if %n%==%2 exit /b 7\r\n"
                                              ">\"%3\" echo %~1 %~2\r\n");
#else
        const QString path = home.filePath(QStringLiteral("stage-%1.sh").arg(failAt));
        const QString script =
            QStringLiteral("#!/bin/sh\n"
                           "n=$(cat '%1.count' 2>/dev/null || echo 0); n=$((n+1)); "
                           "echo $n > '%1.count'\n"
                           "[ $n -eq %2 ] && exit 7\n"
                           "echo \"$1 $2\" > '%3'\n");
#endif
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.arg(path).arg(failAt).arg(QDir::toNativeSeparators(position())).toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // Rewrites the map file with one site's members changed, as an earlier
    // run or a hand edit leaves it; false when the file could not be written.
    bool editSite(int index, const std::function<void(QJsonObject&)>& change) const {
        QJsonObject map = mapDocument(mapFile());
        QJsonArray sites = map["sites"].toArray();
        QJsonObject site = sites[index].toObject();
        change(site);
        sites[index] = site;
        map["sites"] = sites;
        QFile f(mapFile());
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write(QJsonDocument(map).toJson()) > 0;
    }

    QString mapFile() const {
        return home.filePath("wafer.json");
    }

    // The names of the files under the save folder (the test's home) whose
    // name holds `part`.
    QStringList savedFiles(const QString& part) const {
        QStringList found;
        QDirIterator it(home.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QFileInfo(it.next()).fileName();
            if (name.contains(part))
                found << name;
        }
        return found;
    }

    QJsonObject mapDocument(const QString& path) const {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    // The wafer's options; a "--diameter" in `more` replaces the wafer's.
    QStringList wafer(const SimulatorProcess& sim, const QStringList& more) {
        QStringList args{"--geometry", "Circular", "--no-save", "--map-file",
                         home.filePath("wafer.json")};
        if (!more.contains("--diameter"))
            args << "--diameter"
                 << "100";
        return quick(sim, args + more);
    }
};

// Each site carries its own expanded uncertainty. With readings accurate to
// 0.5 % (current) and 0.2 % (voltage) of reading and no offsets, and a
// noiseless sample (no spread), by hand: U / Rs = 2 sqrt(0.005^2 + 0.002^2) / sqrt 3
// = 0.0062183; a site's factor is the same in both modes, so no model term.
TEST_F(MeasureMap, EachSiteCarriesItsOwnExpandedUncertainty) {
    const QString accuracy = home.filePath("accuracy.csv");
    {
        QFile f(accuracy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "range,current % of reading,current offset A,voltage % of reading,voltage offset V\n"
            "1,0.5,0,0.2,0\n2,0.5,0,0.2,0\n3,0.5,0,0.2,0\n4,0.5,0,0.2,0\n5,0.5,0,0.2,0\n");
    }
    SimulatorProcess sim = mappedWafer();
    const Outcome o = run(
        wafer(sim, {"--plan", "5", "--site-command", stage(), "--json", "--accuracy", accuracy}));
    ASSERT_EQ(o.exit, 0) << o.err.toStdString();
    const QJsonArray sites =
        QJsonDocument::fromJson(o.out.join('\n').toUtf8()).object()["sites"].toArray();
    ASSERT_EQ(sites.size(), 5);
    for (const QJsonValue& v : sites) {
        const QJsonObject s = v.toObject();
        ASSERT_TRUE(s.contains("expandedUncertainty")) << s["label"].toString().toStdString();
        EXPECT_NEAR(s["expandedUncertainty"].toDouble() / s["sheetResistance"].toDouble(),
                    0.006218252702059211, 0.006218252702059211 * 0.01)
            << s["label"].toString().toStdString();
    }
    EXPECT_TRUE(o.err.contains(QRegularExpression(
        "Site 1 \\(x = 0 mm, y = 0 mm\\): [^,]*, U = 6[12]\\d\\.\\d m\u03A9/square \\(k = 2\\)")))
        << o.err.toStdString();
}

TEST_F(MeasureMap, NineSitesFollowTheProfileAndGiveItsUniformity) {
    SimulatorProcess sim = mappedWafer();
    const Outcome o = run(wafer(sim, {"--plan", "9", "--site-command", stage(), "--json"}));
    ASSERT_EQ(o.exit, 0) << o.err.toStdString();
    const QJsonObject map = QJsonDocument::fromJson(o.out.join('\n').toUtf8()).object();
    const QJsonArray sites = map["sites"].toArray();
    ASSERT_EQ(sites.size(), 9);
    std::vector<double> expected;
    for (const QJsonValue& v : sites) {
        const QJsonObject s = v.toObject();
        const double truth =
            fpp::test::wafer::sheetResistance(s["x"].toDouble(), s["y"].toDouble());
        expected.push_back(truth);
        EXPECT_EQ(s["state"].toString(), "measured");
        EXPECT_NEAR(s["sheetResistance"].toDouble() / truth, 1, 0.005)
            << "site " << s["label"].toString().toStdString();
    }
    // The profile's own figures: 100 at the centre, 101.0125 on the inner
    // ring, 104.05 on the outer one.
    const double n = double(expected.size());
    const double mean = std::accumulate(expected.begin(), expected.end(), 0.0) / n;
    double squares = 0;
    for (double v : expected)
        squares += (v - mean) * (v - mean);
    const double sigma = std::sqrt(squares / (n - 1));
    const auto [low, high] = std::minmax_element(expected.begin(), expected.end());
    const QJsonObject u = map["uniformity"].toObject();
    EXPECT_EQ(u["n"].toInt(), 9);
    EXPECT_NEAR(u["mean"].toDouble(), mean, mean * 1e-3);
    EXPECT_NEAR(u["standardDeviation"].toDouble(), sigma, sigma * 1e-2);
    EXPECT_NEAR(u["sigmaOverMeanPercent"].toDouble(), 100 * sigma / mean, 1e-2);
    EXPECT_NEAR(u["halfRangePercent"].toDouble(), 100 * (*high - *low) / (2 * mean), 1e-2);
    EXPECT_NEAR(u["rangeOverSumPercent"].toDouble(), 100 * (*high - *low) / (*high + *low), 1e-2);
    EXPECT_EQ(u["minimumSite"].toString(), "1");
    // The prompts and results went to standard error, the document alone to stdout.
    EXPECT_TRUE(o.err.contains("Site 6 (x = 45 mm, y = 0 mm): 104"));
    EXPECT_TRUE(o.err.contains("Non-uniformity (sigma) (sigma / mean): "));

    // Each site's run is in the catalogue; the last one names its map (the
    // map file's identity) and site instead of carrying the map, and its
    // document meets the schema.
    QProcess lister;
    lister.setProcessEnvironment(process.processEnvironment());
    lister.start(FPP_CATALOGUE_PATH, {"list", "--json"});
    ASSERT_TRUE(lister.waitForFinished(60000));
    const QJsonArray runs = QJsonDocument::fromJson(lister.readAllStandardOutput()).array();
    ASSERT_EQ(runs.size(), 9);
    const QJsonObject last = runs.first().toObject(); // newest first
    EXPECT_EQ(last["sample"].toString(), "Sample 1 site 9");
    const QJsonObject lastMap = last["map"].toObject();
    EXPECT_EQ(lastMap["site"].toString(), "9");
    EXPECT_EQ(lastMap["siteIndex"].toInt(), 9);
    EXPECT_EQ(lastMap["id"].toString(), map["id"].toString());
    EXPECT_FALSE(lastMap["id"].toString().isEmpty());
    EXPECT_FALSE(lastMap.contains("sites"));
    EXPECT_FALSE(lastMap.contains("uniformity"));
    const fpp::test::SchemaValidator validator;
    if (validator.available()) {
        const QString path = home.filePath("last.json");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(last).toJson());
        f.close();
        EXPECT_EQ(validator.validate(path).toStdString(), "");
    }
}

TEST_F(MeasureMap, AStageThatFailsStopsTheMapAndTheNextRunResumesIt) {
    SimulatorProcess sim = mappedWafer();
    const Outcome first = run(wafer(sim, {"--plan", "5", "--site-command", stage(4)}));
    EXPECT_EQ(first.exit, 3);
    EXPECT_TRUE(first.out.contains(
        QStringLiteral("warning: The site command %1 failed at site 4 (exit status 7)")
            .arg(stage(4))))
        << first.out.join('\n').toStdString();
    EXPECT_TRUE(first.out.contains("Site 4 (x = -45 mm, y = 0 mm): pending"));

    const Outcome second = run(wafer(sim, {"--plan", "5", "--site-command", stage()}));
    ASSERT_EQ(second.exit, 0) << second.out.join('\n').toStdString();
    EXPECT_TRUE(second.out.contains(
        QStringLiteral("Resuming the map in %1 at site 4 of 5").arg(home.filePath("wafer.json"))));
    EXPECT_EQ(second.out.filter("Correction factor: ").size(), 2); // sites 4 and 5 only
    EXPECT_TRUE(second.out.contains("Sites (n): 5"));
}

// By hand: each prompt is answered with Enter once the test has moved the
// "probe"; the end of the input stops the map with the rest still pending.
TEST_F(MeasureMap, ByHandEachSiteWaitsForEnter) {
    SimulatorProcess sim = mappedWafer();
    start(wafer(sim, {"--plan", "5"}));
    const double sites[][2] = {{0, 0}, {45, 0}};
    QByteArray seen;
    for (const auto& site : sites) {
        const QByteArray prompt = QStringLiteral("Place the probe at site %1 of 5 (x = %2 mm, "
                                                 "y = %3 mm), then press Enter")
                                      .arg(&site - sites + 1)
                                      .arg(site[0])
                                      .arg(site[1])
                                      .toUtf8();
        ASSERT_TRUE(fpp::test::waitFor(
            [&] {
                seen += process.readAllStandardOutput();
                return seen.contains(prompt);
            },
            20000))
            << seen.constData();
        QFile pos(position());
        ASSERT_TRUE(pos.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pos.write(QByteArray::number(site[0]) + " " + QByteArray::number(site[1]) + "\n");
        pos.close();
        process.write("\n");
    }
    ASSERT_TRUE(fpp::test::waitFor(
        [&] {
            seen += process.readAllStandardOutput();
            return seen.contains("site 3 of 5");
        },
        20000));
    process.closeWriteChannel();
    const Outcome o = finish();
    seen += o.out.join('\n').toUtf8();
    EXPECT_EQ(o.exit, 3);
    EXPECT_TRUE(seen.contains("Site 1 (x = 0 mm, y = 0 mm): 100 "));
    EXPECT_TRUE(seen.contains("Site 2 (x = 45 mm, y = 0 mm): 104 ")) << seen.constData();
    EXPECT_TRUE(seen.contains("Site 3 (x = 0 mm, y = 45 mm): pending"));
}

TEST_F(MeasureMap, PlansThatCannotBeMeasuredAreRefusedBeforeTheInstrument) {
    SimulatorProcess sim = mappedWafer();
    const struct {
        QStringList args;
        int exit;
        const char* line;
    } cases[] = {
        {{"--plan", "9", "--edge-exclusion", "1"}, 3, "warning: Site 6 (x = 49 mm, y = 0 mm): "},
        {{"--plan", "3x3"}, 3, "warning: A grid is for a rectangle"},
        {{"--plan", "7"}, 3, "warning: No disc pattern of 7 sites"},
        {{"--plan", "9", "--rotation", "nan"}, 2, nullptr},
        {{"--site-command", "true"}, 2, nullptr},
    };
    for (const auto& c : cases) {
        const Outcome o = run(wafer(sim, c.args));
        EXPECT_EQ(o.exit, c.exit) << c.args.join(' ').toStdString();
        if (c.line) {
            ASSERT_FALSE(o.out.isEmpty()) << c.args.join(' ').toStdString();
            EXPECT_TRUE(o.out.first().startsWith(c.line)) << o.out.first().toStdString();
        }
    }
    EXPECT_TRUE(sim.commands().isEmpty());
}

// A map file is resumed only for the same map: another plan, sample or
// probe is refused before the instrument, naming what differs and the way to
// start afresh; --new-map keeps the old file under a counter.
TEST_F(MeasureMap, AFileThatHoldsAnotherMapIsRefusedNamingWhatDiffers) {
    SimulatorProcess sim = mappedWafer();
    const Outcome first = run(wafer(sim, {"--plan", "5", "--site-command", stage()}));
    ASSERT_EQ(first.exit, 0) << first.out.join('\n').toStdString();
    const QString kept = home.filePath("wafer (2).json");
    const struct {
        QStringList args;
        const char* difference;
    } cases[] = {
        {{"--plan", "9"}, "the file has 5 sites of plan \"5\", now 9 sites of plan \"9\""},
        {{"--plan", "5", "--diameter", "150"},
         "the sample is a disc of 100 mm in the file, a disc of 150 mm now"},
        {{"--plan", "5", "--spacing", "1"}, "the probe spacing is 1.27 mm in the file, 1 mm now"},
        {{"--plan", "5", "--direction", "90"},
         "the probe direction is 0\u00B0 in the file, 90\u00B0 now"},
        {{"--plan", "5", "--edge-exclusion", "10"}, "now 5 sites of plan \"5\""},
        {{"--plan", "5"}, "is complete"},
    };
    for (const auto& c : cases) {
        sim.clearLog();
        QStringList args = c.args;
        args << "--site-command" << stage();
        const Outcome o = run(wafer(sim, args));
        EXPECT_EQ(o.exit, 3) << c.args.join(' ').toStdString();
        ASSERT_FALSE(o.out.isEmpty());
        EXPECT_TRUE(o.out.first().contains(QString::fromUtf8(c.difference)))
            << o.out.first().toStdString();
        EXPECT_TRUE(o.out.first().contains(
            QStringLiteral("run with --new-map to start a new map (the old file is kept as %1)")
                .arg(kept)))
            << o.out.first().toStdString();
        EXPECT_TRUE(sim.commands().isEmpty()) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(mapDocument(mapFile())["sites"].toArray().size(), 5);

    const Outcome fresh = run(wafer(sim, {"--plan", "9", "--site-command", stage(), "--new-map"}));
    ASSERT_EQ(fresh.exit, 0) << fresh.out.join('\n').toStdString();
    EXPECT_TRUE(fresh.out.contains(QStringLiteral("The old map was kept as ") + kept));
    EXPECT_EQ(fresh.out.filter("Correction factor: ").size(), 9);
    EXPECT_EQ(mapDocument(kept)["sites"].toArray().size(), 5);
    EXPECT_EQ(mapDocument(mapFile())["sites"].toArray().size(), 9);
    EXPECT_NE(mapDocument(kept)["id"].toString(), mapDocument(mapFile())["id"].toString());

    // Without --map-file each sample has a file of its own name.
    process.setWorkingDirectory(home.path());
    const Outcome named =
        run(quick(sim, {"--geometry", "Circular", "--diameter", "100", "--no-save", "--name",
                        "Wafer 7", "--plan", "1", "--site-command", stage()}));
    EXPECT_TRUE(
        named.out.contains(QStringLiteral("Map saved to: ") + home.filePath("Wafer 7 Map.json")))
        << named.out.join('\n').toStdString();
}

// The instrument stops answering during site 2 (it drops the line after the
// commands of one site and a few more).
class LostInstrument : public MeasureMap {
protected:
    void SetUp() override {
        MeasureMap::SetUp();
        QProcessEnvironment env = process.processEnvironment();
        env.insert("MALVORIN_REPLY_TIMEOUT", "1");
        process.setProcessEnvironment(env);
    }
    SimulatorProcess droppingWafer() {
        return SimulatorProcess(
            {"--map-disc", "100", "--position-file", position(), "--drop-after", "45"});
    }
    QStringList saved(const SimulatorProcess& sim) {
        return quick(sim, {"--geometry", "Circular", "--diameter", "100", "--map-file", mapFile(),
                           "--plan", "5", "--site-command", stage()});
    }
};

// Only a completed site writes data files: the site whose run failed writes
// none, however many the site before it wrote.
TEST_F(LostInstrument, OnlyCompletedSitesWriteDataFiles) {
    SimulatorProcess sim = droppingWafer();
    const Outcome o = run(saved(sim));
    EXPECT_EQ(o.exit, 3);
    EXPECT_EQ(savedFiles("Sample 1 site 1 ").size(), 4)
        << savedFiles("site").join(' ').toStdString();
    EXPECT_EQ(savedFiles("site 2"), QStringList());
    EXPECT_EQ(savedFiles("(2)"), QStringList());

    // Measured again on resuming, site 2 writes its files under its own
    // name, not under a counter beside a failed run's.
    SimulatorProcess working = mappedWafer();
    const Outcome resumed = run(saved(working));
    EXPECT_EQ(resumed.exit, 0) << resumed.out.join('\n').toStdString();
    EXPECT_EQ(savedFiles("Sample 1 site 2 ").size(), 4);
    EXPECT_EQ(savedFiles("(2)"), QStringList());
}

// A lost instrument stops the map with a warning, its site and the rest
// pending, to be measured when the map is resumed.
TEST_F(LostInstrument, TheMapStopsWhereTheInstrumentWasLost) {
    SimulatorProcess sim = droppingWafer();
    const Outcome o = run(saved(sim));
    EXPECT_EQ(o.exit, 3);
    EXPECT_EQ(o.out.filter("warning: The instrument was lost at site 2 (").size(), 1)
        << o.out.join('\n').toStdString();
    for (const char* line :
         {"Site 2 (x = 45 mm, y = 0 mm): pending", "Site 5 (x = 0 mm, y = -45 mm): pending"})
        EXPECT_TRUE(o.out.contains(line)) << line << "\n" << o.out.join('\n').toStdString();
    EXPECT_TRUE(o.out.filter(": not measured").isEmpty());
    const QJsonArray sites = mapDocument(mapFile())["sites"].toArray();
    ASSERT_EQ(sites.size(), 5);
    EXPECT_EQ(sites[0].toObject()["state"].toString(), "measured");
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(sites[i].toObject()["state"].toString(), "pending") << i;
}

// A resumed map measures its failed sites again.
TEST_F(MeasureMap, ResumingAMapMeasuresItsFailedSitesAgain) {
    SimulatorProcess sim = mappedWafer();
    ASSERT_EQ(run(wafer(sim, {"--plan", "5", "--site-command", stage()})).exit, 0);
    // Site 3 failed, as a site whose repeats gave no valid reading does.
    ASSERT_TRUE(editSite(2, [](QJsonObject& third) {
        third["state"] = "failed";
        third["message"] = "No valid reading";
    }));

    const Outcome o = run(wafer(sim, {"--plan", "5", "--site-command", stage()}));
    ASSERT_EQ(o.exit, 0) << o.out.join('\n').toStdString();
    EXPECT_TRUE(o.out.contains("Measuring its 1 failed sites again"));
    EXPECT_EQ(o.out.filter("Correction factor: ").size(), 1);
    EXPECT_TRUE(o.out.filter("Site 3 (x = 0 mm, y = 45 mm): 10").size() == 1)
        << o.out.join('\n').toStdString();
    EXPECT_EQ(mapDocument(mapFile())["sites"].toArray()[2].toObject()["state"].toString(),
              "measured");
}

// One map file, one program: a second fpp-measure on the same file is
// refused before the instrument while the first waits at its first site.
TEST_F(MeasureMap, ASecondProgramOnTheSameMapFileIsRefused) {
    SimulatorProcess sim = mappedWafer();
    start(wafer(sim, {"--plan", "5"}));
    QByteArray seen;
    ASSERT_TRUE(fpp::test::waitFor(
        [&] {
            seen += process.readAllStandardOutput();
            return seen.contains("then press Enter");
        },
        20000))
        << seen.constData();
    QProcess second;
    second.setProcessEnvironment(process.processEnvironment());
    second.start(FPP_MEASURE_PATH, wafer(sim, {"--plan", "5", "--site-command", stage()}));
    ASSERT_TRUE(second.waitForFinished(60000));
    const QString out = QString::fromUtf8(second.readAllStandardOutput());
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_TRUE(out.startsWith(QStringLiteral("warning: The map %1 is in use by another program "
                                              "(process %2 on ")
                                   .arg(mapFile())
                                   .arg(process.processId())))
        << out.toStdString();
    EXPECT_TRUE(sim.commands().isEmpty());
    process.closeWriteChannel();
    const Outcome first = finish();
    EXPECT_EQ(first.exit, 3);
    // Once the first has ended, the file is free again.
    const Outcome again = run(wafer(sim, {"--plan", "5", "--site-command", stage()}));
    EXPECT_EQ(again.exit, 0) << again.out.join('\n').toStdString();
}

// Refusals that say what to change: the option, the folder, the row; and a
// map without a measured site prints no "nan".
TEST_F(MeasureMap, MessagesNameTheFix) {
    SimulatorProcess sim = mappedWafer();
    const QString settings = home.filePath("bad settings.csv");
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Connection Type,USB\nSMU,SMU 1\nVsense,Vsense 1\nRange,seven\n");
    }
    const struct {
        QStringList args;
        int exit;
        QString line;
    } cases[] = {
        {{"--geometry", "Rectangular", "--length", "20", "--width", "15", "--plan", "3x3",
          "--margin", "1"},
         3,
         "increase the margin (--margin)"},
        {{"--geometry", "Circular", "--diameter", "100", "--plan", "9", "--edge-exclusion", "1"},
         3,
         "increase the edge exclusion (--edge-exclusion)"},
        {{"--save-dir", home.filePath("missing")},
         3,
         QStringLiteral("warning: Directory does not exist: \"%1\"")
             .arg(QDir::toNativeSeparators(home.filePath("missing")))},
        {{"--settings", settings}, 2, "at row 4 (\"seven\")"},
    };
    for (const auto& c : cases) {
        const Outcome o = run(quick(sim, c.args));
        EXPECT_EQ(o.exit, c.exit) << c.args.join(' ').toStdString();
        const QString all = o.out.join('\n') + o.err;
        EXPECT_TRUE(all.contains(c.line)) << all.toStdString();
    }
    EXPECT_TRUE(sim.commands().isEmpty());

    // The input ends before the first site: nothing measured, no mean.
    start(wafer(sim, {"--plan", "5"}));
    process.closeWriteChannel();
    const Outcome empty = finish();
    EXPECT_EQ(empty.exit, 3);
    EXPECT_TRUE(empty.out.contains("Sites (n): 0 (no site measured, so no mean or uniformity)"))
        << empty.out.join('\n').toStdString();
    EXPECT_FALSE(empty.out.join('\n').contains("nan")) << empty.out.join('\n').toStdString();
}

#ifndef _WIN32
// Ctrl-C, SIGTERM and SIGHUP end a stage command that hangs, and what it
// started, at once; the site stays pending and the map resumable.
TEST_F(MeasureMap, StopSignalsEndAHangingStageCommand) {
    SimulatorProcess sim = mappedWafer();
    const QString pids = home.filePath("pids");
    const QString hang = fpp::test::wafer::writeHangingStage(home.path(), pids);
    ASSERT_FALSE(hang.isEmpty());
    const struct {
        int signal;
        int exit;
    } cases[] = {{SIGINT, 3}, {SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP}};
    for (const auto& c : cases) {
        QFile::remove(pids);
        start(wafer(sim, {"--plan", "5", "--site-command", hang}));
        ASSERT_TRUE(fpp::test::waitFor([&] { return QFileInfo(pids).size() > 0; }, 20000));
        ::kill(pid_t(process.processId()), c.signal);
        const Outcome o = finish();
        EXPECT_EQ(o.exit, c.exit) << c.signal;
        EXPECT_TRUE(o.out.contains("Site 1 (1 of 5, x = 0 mm, y = 0 mm)"))
            << o.out.join('\n').toStdString();
        EXPECT_TRUE(o.out.contains(QStringLiteral("warning: The site command %1 was ended by the "
                                                  "stop request; site 1 stays pending")
                                       .arg(hang)))
            << o.out.join('\n').toStdString();
        EXPECT_TRUE(o.out.contains("Site 1 (x = 0 mm, y = 0 mm): pending"));
        QFile f(pids);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& pid : f.readAll().trimmed().split(' '))
            EXPECT_TRUE(fpp::test::waitFor([&] { return ::kill(pid.toInt(), 0) != 0; }, 5000))
                << "process " << pid.constData() << " still runs after signal " << c.signal;
    }
    EXPECT_TRUE(sim.commands().isEmpty());
}
#endif

// Everything a map needs is checked before the stage or the instrument is
// touched: every site's file names, the sites of a map file against its
// sample, the number of sites.
TEST_F(MeasureMap, EverySiteIsCheckedBeforeTheFirst) {
    SimulatorProcess sim = mappedWafer();
    auto siteList = [&](const QString& name, int count, const QString& lastLabel) {
        QByteArray rows = "x mm,y mm,label\n";
        for (int i = 0; i < count; ++i)
            rows += QByteArray::number(i % 20) + ",0," +
                    (i + 1 == count ? lastLabel.toUtf8() : QByteArray::number(i + 1)) + "\n";
        QFile f(home.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rows);
        return f.fileName();
    };
    const QString longLabel(300, QLatin1Char('l'));
    const struct {
        QString plan;
        QString line;
    } cases[] = {
        {siteList("colon.csv", 3, "r1:c3"),
         "warning: Site r1:c3 cannot be saved as \"Sample 1 site r1:c3\": "},
        {siteList("long.csv", 3, longLabel),
         QStringLiteral("warning: Site %1 cannot be saved as ").arg(longLabel)},
        {siteList("many.csv", 10001, "last"),
         "warning: The plan has 10001 sites; a map has at most 10000"},
    };
    for (const auto& c : cases) {
        const Outcome o =
            run(quick(sim, {"--geometry", "Circular", "--diameter", "100", "--map-file", mapFile(),
                            "--plan", c.plan, "--site-command", stage()}));
        EXPECT_EQ(o.exit, 3) << c.plan.toStdString();
        ASSERT_FALSE(o.out.isEmpty());
        EXPECT_TRUE(o.out.first().startsWith(c.line)) << o.out.first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(mapFile()));
    }
    EXPECT_FALSE(QFileInfo::exists(position())); // the stage never ran
    EXPECT_TRUE(sim.commands().isEmpty());

    // A map file whose site lies where the probe cannot be set down on its
    // sample is refused, not measured with a factor from elsewhere.
    start(wafer(sim, {"--plan", "5"}));
    process.closeWriteChannel();
    ASSERT_EQ(finish().exit, 3);
    ASSERT_TRUE(editSite(1, [](QJsonObject& second) { second["x"] = 80; }));
    const Outcome o = run(wafer(sim, {"--plan", "5", "--site-command", stage()}));
    EXPECT_EQ(o.exit, 3);
    ASSERT_FALSE(o.out.isEmpty());
    EXPECT_TRUE(o.out.first().startsWith(
        QStringLiteral("warning: The map %1 has a site the probe cannot be set down at: Site 2 "
                       "(x = 80 mm, y = 0 mm): ")
            .arg(mapFile())))
        << o.out.first().toStdString();
    EXPECT_TRUE(sim.commands().isEmpty());
}

} // namespace
