// SPDX-License-Identifier: MIT
#include "measurement/map/MapRun.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <gtest/gtest.h>

namespace {

using fpp::test::TempDir;
using Kind = MapRun::SiteOutcome::Kind;

// Drives a map run over a five-site wafer with callables in place of the operator, the stage and
// the instrument. For each pending site the run calls the placing step and then the measuring
// step, and records the outcome in the session, which it also saves when given a file. A placing
// step that returns false, or a Stopped outcome, ends the run with false and leaves the site
// pending, while a Failed outcome is recorded and the run continues. The sites are the centre and
// four on a ring at 100 / 2 - 10 = 40 mm.
MapSession fivePoint() {
    return MapSession(SampleShape::disc(100), MapPlan::disc(5, 100, 10, 0).sites, 1.27, 0,
                      QStringLiteral("5"));
}

// Collects what a run reports, split into ordinary messages and warnings. The callables it hands
// out capture this, so a Lines object must stay in place and outlive the run that uses them.
struct Lines {
    QStringList said, warned;
    MapRun::Say say() {
        return [this](const QString& s) { said << s; };
    }
    MapRun::Say warn() {
        return [this](const QString& s) { warned << s; };
    }
};

TEST(MapRunTest, ByHandPromptsEachSiteAndSavesTheMapAfterEverySite) {
    TempDir dir;
    const QString file = dir.filePath("Wafer Map.json");
    MapSession map = fivePoint();
    Lines lines;
    int enters = 0;
    // The condition holds at each call, so each prompt is confirmed while enters counts how often
    // Enter was asked for.
    const auto place = MapRun::byHand(map, lines.say(), [&] { return ++enters > 0; });
    std::vector<double> factors;
    const auto measure = [&](int index, double factor) {
        factors.push_back(factor);
        if (index > 0) {
            // The site before this one is already in the file.
            QString error;
            const auto saved = MapSession::load(file, error);
            // While site index is being measured it has no outcome yet, so the file must name it
            // as the next one. That holds only if the outcomes of all sites before it have been
            // saved.
            EXPECT_TRUE(saved && saved->nextSite() == index) << error.toStdString();
        }
        return MapRun::SiteOutcome{Kind::Measured, 100.0 + index, 0.1, 5, {}};
    };
    MapRun run(map, file, lines.say(), lines.warn());
    EXPECT_TRUE(run.run(place, measure));
    EXPECT_EQ(enters, 5);
    ASSERT_EQ(lines.said.size(), 5);
    EXPECT_EQ(lines.said[0], QStringLiteral("Place the probe at site 1 of 5 (x = 0 mm, y = 0 mm), "
                                            "then press Enter"));
    // The second ring site is at 90 degrees. In floating point the cosine there is about 6e-17
    // rather than 0, but the prompt must still read x = 0 mm.
    EXPECT_EQ(lines.said[2], QStringLiteral("Place the probe at site 3 of 5 (x = 0 mm, y = 40 mm), "
                                            "then press Enter"));
    ASSERT_EQ(factors.size(), 5u);
    // The measuring step must receive the factor the session holds for that very site.
    for (std::size_t i = 0; i < factors.size(); ++i)
        EXPECT_DOUBLE_EQ(factors[i], map.sites()[i].factor);
    EXPECT_FALSE(map.nextSite());
    EXPECT_EQ(map.uniformity().n, 5);
    QString error;
    // Equal JSON shows that the last site was saved too, which the check inside measure cannot
    // see.
    EXPECT_EQ(MapSession::load(file, error)->toJson(), map.toJson());
}

TEST(MapRunTest, AStopOrTheEndOfInputLeavesTheMapToResume) {
    TempDir dir;
    const QString file = dir.filePath("map.json");
    MapSession map = fivePoint();
    Lines lines;
    int calls = 0;
    // The third call is for site index 2, so two sites are measured before the stop.
    const auto stopAtThird = [&](int, double) {
        ++calls;
        return calls == 3 ? MapRun::SiteOutcome{Kind::Stopped, 0, 0, 0, {}}
                          : MapRun::SiteOutcome{Kind::Measured, 50, 0, 3, {}};
    };
    MapRun first(map, file, lines.say(), lines.warn());
    EXPECT_FALSE(first.run([](int, const MapSite&) { return true; }, stopAtThird));
    QString error;
    auto resumed = MapSession::load(file, error);
    ASSERT_TRUE(resumed);
    // Being stopped is not an outcome of the site: index 2 stays pending and is offered again on
    // resuming.
    EXPECT_EQ(resumed->nextSite(), 2);

    // The input ends at the next prompt: nothing more is measured.
    MapRun second(*resumed, file, lines.say(), lines.warn());
    int measured = 0;
    // A false from the Enter callback stands for the end of input. It must end the run before the
    // measuring step is called.
    EXPECT_FALSE(
        second.run(MapRun::byHand(*resumed, lines.say(), [] { return false; }), [&](int, double) {
            ++measured;
            return MapRun::SiteOutcome{};
        }));
    EXPECT_EQ(measured, 0);
    // The second run must not have moved the saved map on.
    EXPECT_EQ(MapSession::load(file, error)->nextSite(), 2);
}

TEST(MapRunTest, AFailedSiteIsRecordedAndTheMapGoesOn) {
    MapSession map = fivePoint();
    Lines lines;
    MapRun run(map, QString(), lines.say(), lines.warn());
    // The run returns true although a site failed; false is for a run that ended early.
    EXPECT_TRUE(run.run([](int, const MapSite&) { return true; },
                        [](int index, double) {
                            return index == 1 ? MapRun::SiteOutcome{Kind::Failed, 0, 0, 0,
                                                                    QStringLiteral("lost")}
                                              : MapRun::SiteOutcome{Kind::Measured, 10, 0, 1, {}};
                        }));
    EXPECT_EQ(map.sites()[1].state, MapSession::SiteState::Failed);
    EXPECT_EQ(map.sites()[1].message, QStringLiteral("lost"));
    // The failed site does not enter the statistics: 5 - 1 = 4.
    EXPECT_EQ(map.uniformity().n, 4);
}

TEST(MapRunTest, TheStageCommandGetsEachSiteInMillimetres) {
    TempDir dir;
    const QString log = dir.filePath("stage.log");
#ifdef _WIN32
    // A batch file, the redirection first: "0>>" would redirect stream 0.
    const QString script = dir.writeFile(
        "stage.cmd", "@>>\"" + QDir::toNativeSeparators(log).toUtf8() + "\" echo %1 %2 %3\r\n");
#else
    // The script appends its first three arguments to the log, one line for each call. The single
    // quotes keep a log path with spaces in one piece.
    const QString script = dir.writeFile(
        "stage.sh", QByteArray("#!/bin/sh\necho \"$1 $2 $3\" >> '") + log.toUtf8() + "'\n");
    // A newly written file is not normally executable, and without ExeOwner the script could not
    // be started.
    QFile::setPermissions(script,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
    MapSession map = fivePoint();
    Lines lines;
    MapRun run(map, QString(), lines.say(), lines.warn());
    // The command carries an option of its own, which must arrive as a separate first argument
    // with x and y after it.
    EXPECT_TRUE(run.run(MapRun::byCommand(script + QStringLiteral(" --fast"), lines.warn()),
                        [](int, double) {
                            return MapRun::SiteOutcome{Kind::Measured, 1, 0, 1, {}};
                        }));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // (A batch file's echo ends its lines in CRLF.)
    EXPECT_EQ(f.readAll().replace("\r\n", "\n"),
              QByteArray("--fast 0 0\n--fast 40 0\n--fast 0 40\n--fast -40 0\n"
                         "--fast 0 -40\n"));
    EXPECT_TRUE(lines.warned.isEmpty());
}

TEST(MapRunTest, AFailingOrMissingStageCommandStopsTheMapWithItsReason) {
    TempDir dir;
    const QString failing = dir.writeFile("fail.sh", "#!/bin/sh\nexit 4\n");
    QFile::setPermissions(failing, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The two ways to fail: a command that starts and exits with 4, and one that cannot be started
    // at all.
    for (const QString& command : {failing, dir.filePath("no-such-stage")}) {
        // A new session for each command, so that the first case cannot affect the second.
        MapSession map = fivePoint();
        Lines lines;
        MapRun run(map, QString(), lines.say(), lines.warn());
        int measured = 0;
        EXPECT_FALSE(run.run(MapRun::byCommand(command, lines.warn()), [&](int, double) {
            ++measured;
            return MapRun::SiteOutcome{};
        }));
        EXPECT_EQ(measured, 0);
        // One warning exactly, asserted before the list is indexed.
        ASSERT_EQ(lines.warned.size(), 1) << command.toStdString();
        EXPECT_TRUE(lines.warned[0].startsWith(QStringLiteral("The site command ")))
            << lines.warned[0].toStdString();
        // The site was never reached, so it stays pending instead of being marked as failed.
        EXPECT_EQ(map.nextSite(), 0);
    }
}

} // namespace
