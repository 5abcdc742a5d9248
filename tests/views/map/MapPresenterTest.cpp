// SPDX-License-Identifier: MIT
#include "presenters/MapPresenter.h"

#include "tests/support/TempDir.h"
#include "tests/views/map/RadialWafer.h"
#include "views/map/MapView.h"
#include "views/map/SampleMapPlot.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using fpp::test::pendingRadialWafer;
using fpp::test::TempDir;
using presenters::MapPresenter;
using State = MapSession::SiteState;

// The map as the file holds it now.
MapSession onDisk(const QString& path) {
    // A failed load is recorded with EXPECT, because ASSERT returns without a value and so cannot
    // be used in a function that returns one.
    QString error;
    auto loaded = MapSession::load(path, error);
    EXPECT_TRUE(loaded) << error.toStdString();
    // The pending wafer stands in after a failed load, so the caller goes on to its own checks
    // instead of reading an empty optional.
    return loaded ? *loaded : pendingRadialWafer();
}

// The order of the members matters: path is built from dir, and the three spies take the
// presenter's address, so both must come after what they use.
struct PresenterFixture : ::testing::Test {
    TempDir dir;
    QString path = dir.filePath("Wafer 12.json");
    MapPresenter presenter;
    QSignalSpy requests{&presenter, &MapPresenter::measureRequested};
    QSignalSpy completed{&presenter, &MapPresenter::completed};
    QSignalSpy problems{&presenter, &MapPresenter::problem};

    // Asks for the next site and answers it with the profile's value.
    int measureOne(double value) {
        // The spy keeps the requests of the whole test, so the new one is counted against what was
        // there before. A site must still be pending, or there is no request to answer.
        const int before = requests.count();
        presenter.measureNext();
        EXPECT_EQ(requests.count(), before + 1);
        // The presenter picks the site and the helper answers for that same index, so repeated
        // calls walk through the map.
        const int site = requests.last().at(0).toInt();
        presenter.siteMeasured(site, value, 0.2, 10);
        return site;
    }
};

TEST_F(PresenterFixture, AsksForEachSiteWithItsFactorAndSavesAfterEverySite) {
    ASSERT_TRUE(presenter.start(pendingRadialWafer(), path));
    // Nothing has been measured yet, so start itself must have written the file.
    EXPECT_EQ(onDisk(path).nextSite(), 0);
    views::MapView view;
    presenter.connectView(&view);

    presenter.measureNext();
    presenter.measureNext(); // already measuring: asks nothing more
    ASSERT_EQ(requests.count(), 1);
    // Signals and sessions count sites from 0, the texts for the user from 1: index 0 is "site 1
    // of 9".
    EXPECT_EQ(requests[0].at(0).toInt(), 0);
    EXPECT_DOUBLE_EQ(requests[0].at(1).toDouble(), presenter.session()->sites()[0].factor);
    EXPECT_EQ(presenter.measuringSite(), 0);
    EXPECT_EQ(view.instruction(), QStringLiteral("Measuring site 1 of 9\u2026"));

    presenter.siteMeasured(3, 555, 1, 10); // not the site asked for: dropped
    presenter.siteMeasured(0, 100.5, 0.25, 10);
    // The file is loaded anew after each step. Looking at the presenter's session instead would
    // not show that the step was saved.
    MapSession saved = onDisk(path);
    EXPECT_EQ(saved.sites()[0].state, State::Measured);
    EXPECT_DOUBLE_EQ(saved.sites()[0].sheetResistance, 100.5);
    EXPECT_DOUBLE_EQ(saved.sites()[0].deviation, 0.25);
    // The stray 555 left no trace, and it did not end the measurement of site 0 either, since the
    // 100.5 after it was accepted.
    EXPECT_EQ(saved.sites()[3].state, State::Pending);
    EXPECT_EQ(presenter.nextSite(), 1);
    // The view rings the next site and asks for it.
    EXPECT_EQ(view.instruction(),
              QStringLiteral("Place the probe at site 2 of 9 (x = 22.5 mm, y = 0 mm)"));
    // The ring is a graph with a single point, whose key is the x position.
    ASSERT_EQ(view.plot()->highlight()->data()->size(), 1);
    EXPECT_DOUBLE_EQ(view.plot()->highlight()->data()->constBegin()->key, 22.5);

    // The second site is requested with its own factor, which the edge lowers
    // below the centre's.
    presenter.measureNext();
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(requests[1].at(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(requests[1].at(1).toDouble(), presenter.session()->sites()[1].factor);
    // A failure is an answer too: it ends the measurement and is saved with its message.
    presenter.siteFailed(1, QStringLiteral("The instrument did not answer"));
    saved = onDisk(path);
    EXPECT_EQ(saved.sites()[1].state, State::Failed);
    EXPECT_EQ(saved.sites()[1].message, QStringLiteral("The instrument did not answer"));

    presenter.skip(2);
    EXPECT_EQ(onDisk(path).sites()[2].state, State::Skipped);
    // Site 0 is measured and site 2 skipped, so the reopened site 1 is the first pending one.
    presenter.redo(1);
    EXPECT_EQ(onDisk(path).sites()[1].state, State::Pending);
    EXPECT_EQ(presenter.nextSite(), 1);
    // Reopening an earlier site moves the next site back from 1 to 0.
    presenter.redo(0);
    EXPECT_EQ(onDisk(path).sites()[0].state, State::Pending);
    EXPECT_EQ(presenter.nextSite(), 0);
    // Sites 3 to 8 are still pending, so the map cannot have completed; the failed site was no
    // problem of the presenter's own.
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(problems.count(), 0);
}

TEST_F(PresenterFixture, ResumesAnInterruptedMapAtItsNextPendingSite) {
    ASSERT_TRUE(presenter.start(pendingRadialWafer(), path));
    measureOne(100);
    measureOne(101);
    presenter.skip(2);
    presenter.measureNext(); // site 4 asked for when the program stopped

    // A second presenter plays the restarted program: it gets nothing but the path, so whatever it
    // knows comes from the file.
    MapPresenter later;
    QSignalSpy laterRequests(&later, &MapPresenter::measureRequested);
    ASSERT_TRUE(later.resume(path));
    EXPECT_EQ(later.mapPath(), path);
    EXPECT_EQ(later.nextSite(), 3);
    // The unanswered request is not carried over. Site 3 comes back as pending and has to be asked
    // for again.
    EXPECT_FALSE(later.measuringSite());
    EXPECT_DOUBLE_EQ(later.session()->sites()[1].sheetResistance, 101);
    later.measureNext();
    ASSERT_EQ(laterRequests.count(), 1);
    EXPECT_EQ(laterRequests[0].at(0).toInt(), 3);
}

TEST_F(PresenterFixture, EndsWithTheUniformityOfTheSites) {
    ASSERT_TRUE(presenter.start(pendingRadialWafer(), path));
    views::MapView view;
    presenter.connectView(&view);
    // 100, 101, ..., 108: mean 104, sample sigma sqrt(60 / 8) = 2.73861,
    // (max - min) / (2 mean) = (max - min) / (max + min) = 8 / 208 = 3.84615 %.
    for (int i = 0; i < 9; ++i) {
        // Checked before each of the nine sites, so a completion after the eighth or earlier would
        // show.
        EXPECT_EQ(completed.count(), 0);
        measureOne(100 + i);
    }
    ASSERT_EQ(completed.count(), 1);
    const QString message = completed[0].at(0).toString();
    for (const char* part :
         {"9 of 9 sites", "mean 104 \u03A9/square", "deviation 2.73861 \u03A9/square",
          "3.84615 % ((max - min) / (2 mean))", "3.84615 % ((max - min) / (max + min))",
          "minimum 100 \u03A9/square at site 1", "maximum 108 \u03A9/square at site 9"})
        EXPECT_TRUE(message.contains(QString::fromUtf8(part))) << part << "\n"
                                                               << message.toStdString();
    // sqrt(60 / 8) = sqrt(7.5), so this is 100 x 2.73861 / 104 = 2.63328 %, in six significant
    // digits like the other figures.
    EXPECT_TRUE(message.contains(QString::number(100 * std::sqrt(7.5) / 104, 'g', 6) +
                                 QStringLiteral(" % (sigma / mean)")))
        << message.toStdString();
    // With no site pending the call asks for nothing: the count stays at nine.
    presenter.measureNext();
    EXPECT_EQ(requests.count(), 9);
    EXPECT_EQ(view.message(), message);
    // Measuring a site again reopens the map: the old figures go.
    presenter.redo(4);
    EXPECT_TRUE(view.message().isEmpty());
    EXPECT_EQ(onDisk(path).nextSite(), 4);
}

TEST_F(PresenterFixture, SaysWhenTheMapFileCannotBeWrittenOrRead) {
    // The folder "gone" does not exist, so the first save fails and with it the start.
    EXPECT_FALSE(presenter.start(pendingRadialWafer(), dir.filePath("gone/map.json")));
    ASSERT_EQ(problems.count(), 1);
    EXPECT_TRUE(problems[0].at(0).toString().contains(QStringLiteral("gone/map.json")));
    // A start that cannot save leaves no session behind, so no site can be measured into a map
    // without a file.
    EXPECT_EQ(presenter.session(), nullptr);

    const QString garbage = dir.writeFile("garbage.json", "{ not json");
    EXPECT_FALSE(presenter.resume(garbage));
    // The spy still holds the problem from the failed start, so this one is the second.
    ASSERT_EQ(problems.count(), 2);
    EXPECT_TRUE(problems[1].at(0).toString().contains(QStringLiteral("garbage.json")));
    EXPECT_EQ(presenter.session(), nullptr);
}

} // namespace
