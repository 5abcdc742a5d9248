// SPDX-License-Identifier: MIT
// Maps from the command line against the simulator's mapped sample: a wafer
// whose sheet resistance grows towards the edge, the probe moved by a stage
// command or by hand. The profile and the uniformity figures are worked out
// here from the profile itself.
#include "MeasureFixture.h"
#include "tests/support/SchemaValidator.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <numeric>

namespace {

using fpp::test::MeasureFixture;
using fpp::test::Outcome;
using fpp::test::SimulatorProcess;

constexpr double centre = 100; // ohm per square
constexpr double radial = 5;   // percent higher at the edge of the 100 mm wafer

double profile(double x, double y) {
    const double r = std::hypot(x, y);
    return centre * (1 + radial / 100 * (r / 50) * (r / 50));
}

class MeasureMap : public MeasureFixture {
protected:
    QString position() const { return home.filePath("position"); }

    SimulatorProcess mappedWafer() {
        return SimulatorProcess({"--map-disc", "100", "--position-file", position(),
                                 "--radial-gradient", QString::number(radial), "--sheet-resistance",
                                 QString::number(centre)});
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

    QStringList wafer(const SimulatorProcess& sim, const QStringList& more) {
        return quick(sim, QStringList{"--geometry", "Circular", "--diameter", "100", "--no-save",
                                      "--map-file", home.filePath("wafer.json")} +
                              more);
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
        const double truth = profile(s["x"].toDouble(), s["y"].toDouble());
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

    // Each site's run is in the catalogue; the last one carries the whole map
    // with its figures, and its document meets the schema.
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
    EXPECT_EQ(lastMap["uniformity"].toObject()["n"].toInt(), 9);
    EXPECT_NEAR(lastMap["uniformity"].toObject()["mean"].toDouble(), mean, mean * 1e-3);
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

} // namespace
