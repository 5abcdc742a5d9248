// SPDX-License-Identifier: MIT
#include "presenters/MapPresenter.h"

#include "tests/support/TempDir.h"
#include "tests/views/map/RadialWafer.h"
#include "views/map/MapSiteTable.h"
#include "views/map/MapView.h"
#include "views/map/SampleMapPlot.h"

#include <QMenu>
#include <QPushButton>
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
    EXPECT_EQ(onDisk(path).nextSite(), 0);
    views::MapView view;
    presenter.connectView(&view);

    presenter.measureNext();
    presenter.measureNext(); // already measuring: asks nothing more
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0].at(0).toInt(), 0);
    EXPECT_DOUBLE_EQ(requests[0].at(1).toDouble(), presenter.session()->sites()[0].factor);
    EXPECT_EQ(presenter.measuringSite(), 0);
    EXPECT_EQ(view.instruction(), QStringLiteral("Measuring site 1 of 9\u2026"));

    presenter.siteMeasured(3, 555, 1, 10); // not the site asked for: dropped
    presenter.siteMeasured(0, 100.5, 0.25, 10);
    MapSession saved = onDisk(path);
    EXPECT_EQ(saved.sites()[0].state, State::Measured);
    EXPECT_DOUBLE_EQ(saved.sites()[0].sheetResistance, 100.5);
    EXPECT_DOUBLE_EQ(saved.sites()[0].deviation, 0.25);
    EXPECT_EQ(saved.sites()[3].state, State::Pending);
    EXPECT_EQ(presenter.nextSite(), 1);
    // The view rings the next site and asks for it.
    EXPECT_EQ(view.instruction(),
              QStringLiteral("Place the probe at site 2 of 9 (x = 22.5 mm, y = 0 mm)"));
    ASSERT_EQ(view.plot()->highlight()->data()->size(), 1);
    EXPECT_DOUBLE_EQ(view.plot()->highlight()->data()->constBegin()->key, 22.5);

    // The second site is requested with its own factor, which the edge lowers
    // below the centre's.
    presenter.measureNext();
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(requests[1].at(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(requests[1].at(1).toDouble(), presenter.session()->sites()[1].factor);
    presenter.siteFailed(1, QStringLiteral("The instrument did not answer"));
    saved = onDisk(path);
    EXPECT_EQ(saved.sites()[1].state, State::Failed);
    EXPECT_EQ(saved.sites()[1].message, QStringLiteral("The instrument did not answer"));

    presenter.skip(2);
    EXPECT_EQ(onDisk(path).sites()[2].state, State::Skipped);
    // Redo measures the failed site at once; it stays failed until answered.
    presenter.redo(1);
    ASSERT_EQ(requests.count(), 3);
    EXPECT_EQ(requests[2].at(0).toInt(), 1);
    EXPECT_EQ(onDisk(path).sites()[1].state, State::Failed);
    presenter.siteMeasured(1, 100.75, 0.25, 10);
    EXPECT_EQ(onDisk(path).sites()[1].state, State::Measured);
    EXPECT_EQ(presenter.nextSite(), 3);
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
    EXPECT_TRUE(message.contains(QString::number(100 * std::sqrt(7.5) / 104, 'g', 6) +
                                 QStringLiteral(" % (sigma / mean)")))
        << message.toStdString();
    presenter.measureNext();
    EXPECT_EQ(requests.count(), 9);
    EXPECT_EQ(view.message(), message);
    // Measuring a site again: the old figures go from the screen while it is
    // measured, its old value stays in the file until the new one comes.
    presenter.redo(4);
    EXPECT_TRUE(view.message().isEmpty());
    EXPECT_EQ(requests.last().at(0).toInt(), 4);
    EXPECT_DOUBLE_EQ(onDisk(path).sites()[4].sheetResistance, 104);
    EXPECT_EQ(onDisk(path).nextSite(), std::nullopt);
    presenter.siteMeasured(4, 112, 0.2, 10);
    EXPECT_DOUBLE_EQ(onDisk(path).sites()[4].sheetResistance, 112);
    ASSERT_EQ(completed.count(), 2);
    // 100..108 with 104 replaced by 112: maximum 112 at site 5.
    EXPECT_TRUE(completed[1].at(0).toString().contains(
        QString::fromUtf8("maximum 112 \u03A9/square at site 5")))
        << completed[1].at(0).toString().toStdString();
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

// A site selected in one map is no site of the next: Skip in a new map
// leaves out its first site, not the row selected before.
TEST_F(PresenterFixture, NewMapStartsWithNoSiteSelected) {
    views::MapView view;
    presenter.connectView(&view);
    QSignalSpy skips(&view, &views::MapView::skipRequested);
    ASSERT_TRUE(presenter.start(pendingRadialWafer(), path));
    view.siteTable()->selectSite(4);
    ASSERT_EQ(view.siteTable()->selectedSite(), 4);
    for (auto begin :
         {+[](MapPresenter&p, const QString&file) { return p.start(pendingRadialWafer(), file); },
          +[](MapPresenter&p, const QString&file) { return p.resume(file); }}) {
        view.siteTable()->selectSite(4);
        ASSERT_TRUE(begin(presenter, dir.filePath("Wafer 13 Map.json")));
        EXPECT_EQ(view.siteTable()->selectedSite(), std::nullopt);
        view.button(views::MapView::Button::Skip)->click();
        ASSERT_EQ(skips.count(), 1);
        // The map's next site (the resumed map's first was skipped just before).
        ASSERT_TRUE(presenter.nextSite() < 4);
        EXPECT_EQ(skips.takeFirst().at(0).toInt(), *presenter.nextSite() - 1);
    }
}

// Redo asks first; yes measures the site at once, and its value stays, in
// the file and on screen, until a new one is measured (a failure or a stop
// keeps it).
TEST_F(PresenterFixture, RedoAsksFirstAndKeepsTheOldValueUntilTheNewOne) {
    views::MapView view;
    presenter.connectView(&view);
    QStringList asked;
    bool answer = false;
    view.setConfirm([&](QWidget*, const QString&, const QString& text) {
        asked << text;
        return answer;
    });
    ASSERT_TRUE(presenter.start(pendingRadialWafer(), path));
    measureOne(100);
    measureOne(101.5);
    view.siteTable()->selectSite(1);
    QPushButton* redo = view.button(views::MapView::Button::Redo);
    ASSERT_TRUE(redo->isEnabled());

    redo->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("site 2"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("101.5"))) << asked[0].toStdString();
    EXPECT_EQ(requests.count(), 2);
    EXPECT_EQ(onDisk(path).sites()[1].state, State::Measured);

    answer = true;
    redo->click();
    ASSERT_EQ(requests.count(), 3);
    EXPECT_EQ(requests.last().at(0).toInt(), 1);
    EXPECT_TRUE(presenter.remeasuring());
    EXPECT_EQ(view.siteTable()->text(1, views::MapSiteTable::SheetResistance),
              QStringLiteral("101.50 \u00B1 0.20")); // the column's format: two digits of 0.2
    EXPECT_DOUBLE_EQ(onDisk(path).sites()[1].sheetResistance, 101.5);
    presenter.siteFailed(1, QStringLiteral("The instrument did not answer"));
    EXPECT_EQ(onDisk(path).sites()[1].state, State::Measured);
    EXPECT_DOUBLE_EQ(onDisk(path).sites()[1].sheetResistance, 101.5);

    redo->click();
    presenter.cancelMeasurement();
    EXPECT_DOUBLE_EQ(onDisk(path).sites()[1].sheetResistance, 101.5);

    redo->click();
    ASSERT_EQ(requests.count(), 5);
    presenter.siteMeasured(1, 102.25, 0.1, 10);
    EXPECT_DOUBLE_EQ(onDisk(path).sites()[1].sheetResistance, 102.25);
    EXPECT_EQ(view.siteTable()->text(1, views::MapSiteTable::SheetResistance),
              QStringLiteral("102.25 \u00B1 0.10"));
    EXPECT_EQ(presenter.nextSite(), 2);
}

// Resume offers the maps begun or resumed lately, the latest first, and only
// those whose file is still there; the file dialog shows map files only.
TEST_F(PresenterFixture, ResumeOffersRecentMapsAndMapFilesOnly) {
    views::MapView view;
    presenter.connectView(&view);
    const QString first = dir.filePath("Wafer 1 Map.json");
    const QString second = dir.filePath("Wafer 2 Map.json");
    const QString gone = dir.filePath("Wafer 3 Map.json");
    ASSERT_TRUE(presenter.start(pendingRadialWafer(), gone));
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(presenter.start(pendingRadialWafer(), first));
    ASSERT_TRUE(presenter.start(pendingRadialWafer(), second));
    ASSERT_TRUE(presenter.resume(first));
    QStringList offered;
    for (QAction* a : view.resumeMenu()->actions())
        if (!a->data().toString().isEmpty())
            offered << a->data().toString();
    EXPECT_EQ(offered, (QStringList{first, second}));
    QSignalSpy resumes(&view, &views::MapView::resumeRequested);
    view.resumeMenu()->actions()[1]->trigger();
    ASSERT_EQ(resumes.count(), 1);
    EXPECT_EQ(resumes[0].at(0).toString(), second);
    EXPECT_EQ(presenter.mapPath(), second);
    EXPECT_TRUE(view.resumeMenu()->actions().contains(view.openMapAction()));
    // A site's run record ("NAME site 3 Run.json") is no map; a map is.
    const QRegularExpression filter(QRegularExpression::wildcardToRegularExpression(
        views::MapView::mapFilter.section(QLatin1Char('('), 1).chopped(1)));
    EXPECT_FALSE(filter.match(QStringLiteral("Wafer 1 site 3 Run.json")).hasMatch());
    EXPECT_TRUE(filter.match(QStringLiteral("Wafer 1 Map.json")).hasMatch());
}

} // namespace
