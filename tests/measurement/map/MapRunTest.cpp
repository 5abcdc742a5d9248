// SPDX-License-Identifier: MIT
#include "measurement/map/MapRun.h"

#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using fpp::test::TempDir;
using Kind = MapRun::SiteOutcome::Kind;

// Drives MapRun over a five-site disc map with scripted place and measure callbacks, then checks
// the session, the saved file and the captured messages. For each site the run calls place first
// and measure only if place succeeded, and the outcome's Kind decides whether the map goes on or
// stops. run() returns true when the map was carried to its end, even with a failed site, and
// false when it stopped early. Tests that pass a file path reload it with MapSession::load, so
// they see what a resumed run would start from.
MapSession fivePoint() {
    return MapSession(SampleShape::disc(100), MapPlan::disc(5, 100, 10, 0).sites, 1.27, 0,
                      QStringLiteral("5"));
}

// The callbacks capture this, so a Lines object must outlive the MapRun and the place functions it
// is handed to, and must stay where it was built.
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
    // The prompt callback returns true for Enter and false for the end of input. Since enters is
    // incremented before the comparison, this one always accepts and also counts the prompts.
    const auto place = MapRun::byHand(map, lines.say(), [&] { return ++enters > 0; });
    std::vector<double> factors;
    const auto measure = [&](int index, double factor) {
        factors.push_back(factor);
        // measure runs before its own outcome is recorded, so the file should name this very index
        // as the next site. Site 0 is skipped because no site has been finished by then.
        if (index > 0) {
            // The site before this one is already in the file.
            QString error;
            const auto saved = MapSession::load(file, error);
            EXPECT_TRUE(saved && saved->nextSite() == index) << error.toStdString();
        }
        return MapRun::SiteOutcome{Kind::Measured, 100.0 + index, 0.1, 5, {}};
    };
    MapRun run(map, file, lines.say(), lines.warn());
    EXPECT_TRUE(run.run(place, measure));
    // One Enter per site: measuring asks for no further prompt.
    EXPECT_EQ(enters, 5);
    // Each site named on a line of its own, then the prompt.
    ASSERT_EQ(lines.said.size(), 10);
    EXPECT_EQ(lines.said[0], QStringLiteral("Site 1 (1 of 5, x = 0 mm, y = 0 mm)"));
    EXPECT_EQ(lines.said[1], QStringLiteral("Place the probe at site 1 of 5 (x = 0 mm, y = 0 mm), "
                                            "then press Enter"));
    // Two lines per site put the prompt of the site with index i at 2 * i + 1, so the third site
    // (index 2) is at said[5].
    EXPECT_EQ(lines.said[5], QStringLiteral("Place the probe at site 3 of 5 (x = 0 mm, y = 40 mm), "
                                            "then press Enter"));
    ASSERT_EQ(factors.size(), 5u);
    for (std::size_t i = 0; i < factors.size(); ++i)
        EXPECT_DOUBLE_EQ(factors[i], map.sites()[i].factor);
    // An empty nextSite() means that no site is pending any more, which is how a finished map is
    // told from one to resume.
    EXPECT_FALSE(map.nextSite());
    EXPECT_EQ(map.uniformity().n, 5);
    QString error;
    EXPECT_EQ(MapSession::load(file, error)->toJson(), map.toJson());
}

TEST(MapRunTest, AStopOrTheEndOfInputLeavesTheMapToResume) {
    TempDir dir;
    const QString file = dir.filePath("map.json");
    MapSession map = fivePoint();
    Lines lines;
    int calls = 0;
    // The third call is for index 2. Its Stopped outcome must leave that site unrecorded, so the
    // reloaded map has sites 0 and 1 done and resumes at 2.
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
    EXPECT_EQ(resumed->nextSite(), 2);

    // The input ends at the next prompt: nothing more is measured.
    MapRun second(*resumed, file, lines.say(), lines.warn());
    int measured = 0;
    // byHand and the run must share the same session, here the reloaded one. A false from the
    // prompt makes place fail, so run() returns false before measure is reached.
    EXPECT_FALSE(
        second.run(MapRun::byHand(*resumed, lines.say(), [] { return false; }), [&](int, double) {
            ++measured;
            return MapRun::SiteOutcome{};
        }));
    EXPECT_EQ(measured, 0);
    // Giving up at the prompt must not move the resume point: the file still names index 2.
    EXPECT_EQ(MapSession::load(file, error)->nextSite(), 2);
}

// Unlike Stopped and Lost, a Failed outcome does not end the run, and run() still returns true.
TEST(MapRunTest, AFailedSiteIsRecordedAndTheMapGoesOn) {
    MapSession map = fivePoint();
    Lines lines;
    MapRun run(map, QString(), lines.say(), lines.warn());
    EXPECT_TRUE(run.run([](int, const MapSite&) { return true; },
                        [](int index, double) {
                            return index == 1 ? MapRun::SiteOutcome{Kind::Failed, 0, 0, 0,
                                                                    QStringLiteral("lost")}
                                              : MapRun::SiteOutcome{Kind::Measured, 10, 0, 1, {}};
                        }));
    EXPECT_EQ(map.sites()[1].state, MapSession::SiteState::Failed);
    EXPECT_EQ(map.sites()[1].message, QStringLiteral("lost"));
    // The failed site keeps its message but stays out of the statistics: 5 sites less 1 leaves 4.
    EXPECT_EQ(map.uniformity().n, 4);
}

TEST(MapRunTest, TheStageCommandGetsEachSiteInMillimetres) {
    TempDir dir;
    const QString log = dir.filePath("stage.log");
#ifdef _WIN32
    // A batch file, the redirection first: "0>>" would redirect stream 0.
    const QString script = dir.writeFile(
        "stage.cmd", "@>>\"" + QDir::toNativeSeparators(log).toUtf8() +
                         "\" echo %1 %2 %3 %FPP_SITE_LABEL% %FPP_SITE_INDEX% %FPP_SITE_COUNT% "
                         "%FPP_PROBE_DIRECTION%\r\n");
#else
    // The script appends, because it is started anew for each site and the log has to collect all
    // five lines. The log path sits in single quotes inside the script, so it must not contain one
    // itself.
    const QString script = dir.writeFile(
        "stage.sh", QByteArray("#!/bin/sh\necho \"$1 $2 $3 $FPP_SITE_LABEL $FPP_SITE_INDEX "
                               "$FPP_SITE_COUNT $FPP_PROBE_DIRECTION\" >> '") +
                        log.toUtf8() + "'\n");
    // The command names the script directly instead of passing it to a shell, so the file needs
    // its execute bit.
    QFile::setPermissions(script,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
    // Turned probe head: the direction reaches the stage as well.
    MapSession map(SampleShape::disc(100), MapPlan::disc(5, 100, 10, 0).sites, 1.27, 30,
                   QStringLiteral("5"));
    Lines lines;
    MapRun run(map, QString(), lines.say(), lines.warn());
    // The command's own argument comes first and the coordinates follow it, which makes --fast $1,
    // x $2 and y $3. The second site therefore logs "--fast 40 0 2 2 5 30": x, y, label, index
    // counted from 1, number of sites, probe direction.
    EXPECT_TRUE(run.run(MapRun::byCommand(map, script + QStringLiteral(" --fast"), lines.warn()),
                        [](int, double) {
                            return MapRun::SiteOutcome{Kind::Measured, 1, 0, 1, {}};
                        }));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // (A batch file's echo ends its lines in CRLF.)
    EXPECT_EQ(f.readAll().replace("\r\n", "\n"),
              QByteArray("--fast 0 0 1 1 5 30\n--fast 40 0 2 2 5 30\n--fast 0 40 3 3 5 30\n"
                         "--fast -40 0 4 4 5 30\n--fast 0 -40 5 5 5 30\n"));
    EXPECT_TRUE(lines.warned.isEmpty());
}

// Covers a command that starts but exits with a non-zero status (4) and one that cannot be started
// at all. Both must end the run before anything is measured.
TEST(MapRunTest, AFailingOrMissingStageCommandStopsTheMapWithItsReason) {
    TempDir dir;
    const QString failing = dir.writeFile("fail.sh", "#!/bin/sh\nexit 4\n");
    QFile::setPermissions(failing, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    for (const QString& command : {failing, dir.filePath("no-such-stage")}) {
        MapSession map = fivePoint();
        Lines lines;
        MapRun run(map, QString(), lines.say(), lines.warn());
        int measured = 0;
        EXPECT_FALSE(run.run(MapRun::byCommand(map, command, lines.warn()), [&](int, double) {
            ++measured;
            return MapRun::SiteOutcome{};
        }));
        EXPECT_EQ(measured, 0);
        // Exactly one warning is required, and the assertion also guards the access to warned[0]
        // below.
        ASSERT_EQ(lines.warned.size(), 1) << command.toStdString();
        EXPECT_TRUE(lines.warned[0].startsWith(QStringLiteral("The site command ")))
            << lines.warned[0].toStdString();
        // A stage that failed says nothing about the site, so site 0 stays pending instead of
        // being marked failed.
        EXPECT_EQ(map.nextSite(), 0);
    }
}

TEST(MapRunTest, ALostInstrumentStopsTheMapWithTheRestPending) {
    TempDir dir;
    const QString file = dir.filePath("map.json");
    MapSession map = fivePoint();
    Lines lines;
    int measured = 0;
    MapRun run(map, file, lines.say(), lines.warn());
    EXPECT_FALSE(run.run([](int, const MapSite&) { return true; },
                         [&](int index, double) {
                             ++measured;
                             return index == 1 ? MapRun::SiteOutcome{Kind::Lost, 0, 0, 0,
                                                                     QStringLiteral("gone")}
                                               : MapRun::SiteOutcome{Kind::Measured, 10, 0, 1, {}};
                         }));
    // One call for the good site and one that reported the loss; the three remaining sites are
    // never tried.
    EXPECT_EQ(measured, 2);
    ASSERT_EQ(lines.warned.size(), 1);
    EXPECT_TRUE(
        lines.warned[0].startsWith(QStringLiteral("The instrument was lost at site 2 (gone)")))
        << lines.warned[0].toStdString();
    QString error;
    const auto saved = MapSession::load(file, error);
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(saved->nextSite(), 1);
    // The loop starts at index 1 because the site where the instrument was lost must also be
    // pending, not failed. A resumed run then measures it again.
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(saved->sites()[i].state, MapSession::SiteState::Pending) << i;
}

// With retries on, a site that failed is measured once more after the others.
TEST(MapRunTest, RetryFailedMeasuresAFailedSiteOnceMore) {
    for (const bool retry : {false, true}) {
        MapSession map = fivePoint();
        Lines lines;
        std::vector<int> order;
        MapRun run(map, QString(), lines.say(), lines.warn());
        run.setRetryFailed(retry);
        EXPECT_TRUE(run.run([](int, const MapSite&) { return true; },
                            [&](int index, double) {
                                // The index is pushed before counting, so a count of 1 means the
                                // first visit. Index 2 fails then and succeeds on its second
                                // visit, if there is one.
                                order.push_back(index);
                                const bool firstTry =
                                    std::count(order.begin(), order.end(), index) == 1;
                                return index == 2 && firstTry
                                           ? MapRun::SiteOutcome{Kind::Failed, 0, 0, 0,
                                                                 QStringLiteral("contact")}
                                           : MapRun::SiteOutcome{Kind::Measured, 10, 0, 1, {}};
                            }));
        // The retry comes after the whole first pass, not straight after the failure, so index 2
        // appears again at the end.
        const std::vector<int> expected =
            retry ? std::vector<int>{0, 1, 2, 3, 4, 2} : std::vector<int>{0, 1, 2, 3, 4};
        EXPECT_EQ(order, expected);
        EXPECT_EQ(map.sites()[2].state,
                  retry ? MapSession::SiteState::Measured : MapSession::SiteState::Failed);
    }
}

#ifndef _WIN32
// A stop request ends a stage command that hangs, and what it started, at
// once; the site stays pending.
TEST(MapRunTest, AStopEndsAHangingStageCommandAndItsGroup) {
    TempDir dir;
    const QString pids = dir.filePath("pids");
    // The shell starts a background child, writes its own process id and the child's, then waits
    // on the child. Ending the shell alone would leave the sleep running, which is what the check
    // on both ids detects.
    const QString script =
        dir.writeFile("hang.sh", QByteArray("#!/bin/sh\nsleep 600 &\necho $$ $! > '") +
                                     pids.toUtf8() + "'\nwait\n");
    QFile::setPermissions(script,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    MapSession map = fivePoint();
    Lines lines;
    MapRun run(map, QString(), lines.say(), lines.warn());
    // The stop comes once the stage and its child are running.
    const auto stopped = [&] { return QFileInfo(pids).size() > 0; };
    int measured = 0;
    EXPECT_FALSE(run.run(MapRun::byCommand(map, script, lines.warn(), stopped), [&](int, double) {
        ++measured;
        return MapRun::SiteOutcome{};
    }));
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(map.nextSite(), 0);
    ASSERT_EQ(lines.warned.size(), 1);
    EXPECT_EQ(lines.warned[0],
              QStringLiteral("The site command %1 was ended by the stop request; site 1 stays "
                             "pending")
                  .arg(script));
    QFile f(pids);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> both = f.readAll().trimmed().split(' ');
    ASSERT_EQ(both.size(), 2);
    // Signal 0 delivers nothing and only tests whether the process exists, so a non-zero result
    // means it is gone. A killed process still counts as existing until its parent or init has
    // reaped it, hence the wait instead of a single check.
    for (const QByteArray& pid : both)
        EXPECT_TRUE(fpp::test::waitFor([&] { return ::kill(pid.toInt(), 0) != 0; }, 5000))
            << "process " << pid.constData() << " still runs";
}
#endif

} // namespace
