// SPDX-License-Identifier: MIT
// The guided map in the window against the simulated wafer: a 100 mm disc
// whose sheet resistance rises by 5 % towards the edge, the probe moved by
// the test writing the simulator's position file before each site.
#include "WindowTest.h"
#include "gui/TeskorWidgets/RunProgress.h"
#include "measurement/SheetResistivity.h"
#include "measurement/catalogue/Catalogue.h"
#include "measurement/catalogue/StoredRun.h"
#include "measurement/map/MapSession.h"
#include "measurement/submodules/Correction.h"
#include "presenters/MapPresenter.h"
#include "tests/support/MappedWafer.h"
#include "tests/support/WaitFor.h"
#include "views/MenuBar.h"
#include "views/map/MapSetupDialog.h"
#include "views/map/MapSiteTable.h"
#include "views/map/MapView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <optional>

namespace {

using fpp::test::SimulatorProcess;
using fpp::test::waitFor;
using views::MapView;
using State = MapSession::SiteState;

using fpp::test::wafer::diameter;
using fpp::test::wafer::sheetResistance;

struct Point {
    double x, y;
};

// A 5-site pattern inside a 5 mm edge exclusion: the centre, then a ring of
// four at 45 mm, the first on +x, counter-clockwise.
const Point fiveSites[] = {{0, 0}, {45, 0}, {0, 45}, {-45, 0}, {0, -45}};

class MapWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        positionFile = saveDir->filePath(QStringLiteral("position.txt"));
        mapPath = saveDir->filePath(QStringLiteral("Sample 1 Map.json"));
        placeProbe(0, 0);
    }

    // The wafer under a movable probe (the window's default 1.27 mm spacing).
    std::unique_ptr<SimulatorProcess> startWafer(const QStringList& extra = {}) {
        auto sim = std::make_unique<SimulatorProcess>(
            QStringList{QStringLiteral("--no-tcp"), QStringLiteral("--no-udp")} +
            fpp::test::wafer::simulatorOptions(positionFile) + extra);
        setExtraPorts({sim->ptyPath()});
        return sim;
    }

    // The window set up for the wafer, and its map window opened from the menu.
    void openMapWindow() {
        openWindow();
        configureShortRun(3);
        pick(gui().geombox, QStringLiteral("Circular"));
        gui().diamspin->setValue(diameter);
        // The main window's own activation is over before the map's.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->menu_bar->map_action->trigger();
        ASSERT_NE(window->map_view, nullptr);
        focusMapWindow();
    }

    // Keys go to the map window, as after a click into it. (The offscreen
    // platform activates no window when a dialog closes, and a window
    // shares its activation with its parent, so isActiveWindow() does not
    // tell.)
    void focusMapWindow() const {
        view().activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &view(); }));
        view().siteTable()->setFocus();
    }

    MapView& view() const { return *window->map_view; }
    presenters::MapPresenter& presenter() const { return *window->map_presenter; }

    // New Map...: what the setup dialog was offered, before the test makes
    // it a disc pattern of `sites` sites inside a 5 mm edge exclusion.
    struct Offered {
        double spacing = 0;
        SampleShape shape;
        QString pattern;
    };
    std::optional<Offered> planMap(int sites) {
        std::optional<Offered> offered;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<views::MapSetupDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            offered = Offered{dialog->probeSpacing(), dialog->shape(), dialog->patternName()};
            dialog->setDisc(diameter, sites, 5, 0);
            dialog->accept();
        });
        poll.start();
        dialogs.saveFiles.push_back(mapPath);
        QTest::mouseClick(view().button(MapView::Button::NewMap), Qt::LeftButton);
        focusMapWindow();
        return offered;
    }

    // Where the simulator's probe stands, in mm from the wafer's centre.
    void placeProbe(double x, double y) const {
        QFile file(positionFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::number(x, 'g', 17) + ' ' + QByteArray::number(y, 'g', 17) + '\n');
    }

    // Space in the map window measures the next site; waits for its answer.
    bool measureNextSite() {
        QTest::keyClick(view().siteTable(), Qt::Key_Space);
        return waitFor([&] { return !presenter().measuringSite(); }, 30000) && waitForRunEnd();
    }

    // Measures the next site with the probe where the plan puts it, and
    // checks its value against the profile and the map file written after it.
    void measureSiteAt(int index, Point expected) {
        SCOPED_TRACE("site " + std::to_string(index + 1));
        ASSERT_EQ(presenter().nextSite(), index);
        const MapSite site = presenter().session()->sites()[std::size_t(index)].site;
        EXPECT_NEAR(site.x, expected.x, 1e-9);
        EXPECT_NEAR(site.y, expected.y, 1e-9);
        placeProbe(site.x, site.y);
        focusMapWindow();

        QTest::keyClick(view().siteTable(), Qt::Key_Space);
        ASSERT_EQ(presenter().measuringSite(), index) << qPrintable(view().message());
        EXPECT_FALSE(view().button(MapView::Button::Measure)->isEnabled());
        ASSERT_TRUE(waitFor([&] { return !presenter().measuringSite(); }, 30000));
        ASSERT_TRUE(waitForRunEnd());

        QString error;
        const auto saved = MapSession::load(mapPath, error);
        ASSERT_TRUE(saved) << qPrintable(error);
        const auto& result = saved->sites()[std::size_t(index)];
        ASSERT_EQ(result.state, State::Measured) << qPrintable(result.message);
        const double expectedRs = sheetResistance(expected.x, expected.y);
        EXPECT_NEAR(result.sheetResistance, expectedRs, 0.005 * expectedRs);
        EXPECT_EQ(result.repeats, 3);
        EXPECT_GE(result.deviation, 0);
        EXPECT_LT(result.deviation, 0.001 * expectedRs);
        for (std::size_t later = std::size_t(index) + 1; later < saved->sites().size(); ++later)
            EXPECT_EQ(saved->sites()[later].state, State::Pending);
        // The site's three files, named after it.
        const QString base = QStringLiteral("Sample 1 site %1 ").arg(site.label);
        for (const QString& file :
             {base + QStringLiteral("Sheet-resistance.csv"),
              QStringLiteral("I-V/") + base + QStringLiteral("Current-voltage-sweep.csv"),
              QStringLiteral("Settings/") + base + QStringLiteral("Settings.csv")})
            EXPECT_TRUE(QFileInfo::exists(saveDir->filePath(file))) << qPrintable(file);
    }

    QString positionFile;
    QString mapPath;
};

TEST_F(MapWindowTest, FiveSiteWaferFollowsTheProfileAcrossAResumedMap) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    const auto sim = startWafer();
    openMapWindow();

    const auto offered = planMap(5);
    ASSERT_TRUE(offered) << "no setup dialog";
    EXPECT_DOUBLE_EQ(offered->spacing, 1.27);
    EXPECT_EQ(offered->shape.kind, SampleShape::Kind::Disc);
    EXPECT_DOUBLE_EQ(offered->shape.diameter, diameter);
    EXPECT_TRUE(dialogs.asked.contains(QStringLiteral("Keep the Map In|") + mapPath));
    ASSERT_EQ(presenter().mapPath(), mapPath);
    ASSERT_TRUE(QFileInfo::exists(mapPath));
    ASSERT_EQ(presenter().session()->sites().size(), 5u);
    EXPECT_EQ(view().instruction(),
              QStringLiteral("Place the probe at site 1 of 5 (x = 0 mm, y = 0 mm)"));
    // The ring's factors differ from the centre's by more than the 0.5 %
    // allowed, so a site measured with the centre factor fails the check.
    const double centreFactor = presenter().session()->sites()[0].factor;
    EXPECT_NEAR(centreFactor, Correction::factor(1.27, QStringLiteral("Circular"), 100, 20, 15),
                1e-12);
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_GT(std::fabs(presenter().session()->sites()[i].factor / centreFactor - 1), 0.01);

    measureSiteAt(0, fiveSites[0]);
    measureSiteAt(1, fiveSites[1]);
    EXPECT_EQ(view().instruction(),
              QStringLiteral("Place the probe at site 3 of 5 (x = 0 mm, y = 45 mm)"));

    // The program ends half way; the map goes on from its file.
    destroyWindow();
    openMapWindow();
    // Resume offers the map begun before the program ended; its file
    // dialog shows map files only.
    QAction* recent = nullptr;
    for (QAction* a : view().resumeMenu()->actions())
        if (a->data().toString() == QFileInfo(mapPath).absoluteFilePath())
            recent = a;
    ASSERT_NE(recent, nullptr);
    dialogs.files.push_back(std::nullopt);
    view().openMapAction()->trigger();
    EXPECT_TRUE(dialogs.asked.last().endsWith(QStringLiteral("|Maps (*Map.json)")))
        << qPrintable(dialogs.asked.last());
    recent->trigger();
    focusMapWindow();
    ASSERT_EQ(presenter().mapPath(), mapPath);
    EXPECT_EQ(presenter().session()->sites()[1].state, State::Measured);
    EXPECT_EQ(view().instruction(),
              QStringLiteral("Place the probe at site 3 of 5 (x = 0 mm, y = 45 mm)"));
    for (int i = 2; i < 5; ++i)
        measureSiteAt(i, fiveSites[i]);
    EXPECT_EQ(presenter().nextSite(), std::nullopt);
    EXPECT_TRUE(view().message().startsWith(QStringLiteral("Map complete: 5 of 5 sites measured")))
        << qPrintable(view().message());
    // The last site's run in the catalogue names its map and site; the map
    // itself stays in its file.
    QJsonObject lastMap;
    EXPECT_TRUE(fpp::test::waitFor(
        [&] {
            auto opened = Catalogue::open(MainWindow::localCatalogueUrl());
            if (!opened.ok())
                return false;
            const auto listed = (*opened.value)->list();
            if (!listed.ok() || listed.value->empty())
                return false;
            lastMap = listed.value->front().document.map;
            return lastMap.value(QStringLiteral("site")).toString() == QStringLiteral("5");
        },
        10000));
    EXPECT_EQ(lastMap.value(QStringLiteral("id")).toString(), presenter().session()->id());
    EXPECT_EQ(lastMap.value(QStringLiteral("siteIndex")).toInt(), 5);
    EXPECT_FALSE(lastMap.contains(QStringLiteral("sites")));

    // A normal run afterwards uses the sample-centre factor again.
    const double edgeFactor = presenter().session()->sites()[1].factor;
    placeProbe(0, 0);
    ASSERT_TRUE(measureAndWait());
    EXPECT_EQ(window->sr->settings().siteFactor, 0);
    const RunResult run = window->sr->lastResult();
    ASSERT_EQ(run.outcome, RunOutcome::Completed) << qPrintable(run.message);
    EXPECT_DOUBLE_EQ(run.factor.value,
                     Correction::factor(1.27, QStringLiteral("Circular"), 100, 20, 15));
    EXPECT_NE(run.factor.value, edgeFactor);
    EXPECT_EQ(gui().sheetresult->text(), QStringLiteral("100 \u03A9/square"));
    EXPECT_TRUE(
        QFileInfo::exists(saveDir->filePath(QStringLiteral("Sample 1 Sheet-resistance.csv"))));
}

// What keeps a site from being measured: a probe spacing other than the
// map's, before the instrument is touched (the site stays pending); a ramp
// that cannot reach its target (the site fails, with the run's warning); a
// stop in the middle of the run (the site stays pending).
TEST_F(MapWindowTest, SiteThatCannotBeMeasuredFailsOrStaysPending) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    const auto sim = startWafer({QStringLiteral("--reading-time"), QStringLiteral("0.05")});
    openMapWindow();
    ASSERT_TRUE(planMap(5));
    ASSERT_TRUE(presenter().session());

    gui().probespin->setValue(1.0);
    QTest::keyClick(view().siteTable(), Qt::Key_Space);
    EXPECT_EQ(presenter().measuringSite(), std::nullopt);
    EXPECT_FALSE(window->sr->isRunning());
    EXPECT_EQ(view().message(), QStringLiteral("This map was planned for a probe spacing of 1.27 "
                                               "mm: set Probe Spacing to 1.27 mm to measure it"));
    EXPECT_EQ(gui().warningbox->text(), view().message());
    EXPECT_EQ(presenter().nextSite(), 0);
    EXPECT_TRUE(view().button(MapView::Button::Measure)->isEnabled());

    gui().probespin->setValue(1.27);
    gui().vmaxspin->setValue(0.2); // 3.3 mA at most over the simulator's 60 ohms
    ASSERT_TRUE(measureNextSite());
    QString error;
    auto saved = MapSession::load(mapPath, error);
    ASSERT_TRUE(saved) << qPrintable(error);
    const QString rampWarning = QStringLiteral(
        "Could not achieve target current, try using a lower target current or higher voltage "
        "maximum");
    EXPECT_EQ(saved->sites()[0].state, State::Failed);
    EXPECT_EQ(saved->sites()[0].message, rampWarning);
    EXPECT_EQ(view().message(), QStringLiteral("Site 1 failed: ") + rampWarning);
    EXPECT_EQ(window->sr->settings().siteFactor, 0);

    // Enough slow repeats to stop the run in the middle of them.
    gui().vmaxspin->setValue(10);
    gui().repeatspin->setValue(50);
    QTest::keyClick(view().siteTable(), Qt::Key_Space);
    ASSERT_EQ(presenter().measuringSite(), 1);
    // The window's controls lock as for any run.
    ASSERT_TRUE(waitFor([&] { return !gui().conngroup->isEnabled(); }, 20000));
    EXPECT_FALSE(gui().gobtn->isEnabled());
    EXPECT_FALSE(gui().expgroup->isEnabled());
    ASSERT_TRUE(waitFor([&] { return gui().ivcurve->data()->size() >= 2; }, 20000));
    // The map window shows the site's run and the map's place in it.
    EXPECT_TRUE(view().siteProgress()->active());
    EXPECT_TRUE(view().progressText().startsWith(QStringLiteral("Site 2 of 5")))
        << qPrintable(view().progressText());
    QTest::keyClick(view().siteTable(), Qt::Key_Escape);
    EXPECT_EQ(view().message(), QStringLiteral("Stopping site 2\u2026"));
    ASSERT_TRUE(waitFor([&] { return !presenter().measuringSite(); }, 20000));
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(presenter().nextSite(), 1);
    EXPECT_EQ(view().message(),
              QStringLiteral("Site 2 was not measured: the measurement was stopped"));
    saved = MapSession::load(mapPath, error);
    ASSERT_TRUE(saved) << qPrintable(error);
    EXPECT_EQ(saved->sites()[1].state, State::Pending);
    EXPECT_EQ(window->sr->settings().siteFactor, 0);
    EXPECT_TRUE(gui().conngroup->isEnabled());
    EXPECT_FALSE(view().siteProgress()->active());

    // The map window's Stop does the same.
    QTest::keyClick(view().siteTable(), Qt::Key_Space);
    ASSERT_EQ(presenter().measuringSite(), 1);
    ASSERT_TRUE(waitFor([&] { return gui().ivcurve->data()->size() >= 2; }, 20000));
    QTest::mouseClick(view().button(MapView::Button::Stop), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !presenter().measuringSite(); }, 20000));
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(view().message(),
              QStringLiteral("Site 2 was not measured: the measurement was stopped"));
    EXPECT_EQ(presenter().nextSite(), 1);
}

// New Map offers the plan for the window's sample the first time, and the
// last map's shape and pattern after that, also in a later session.
TEST_F(MapWindowTest, NewMapOffersTheLastShapeAndPattern) {
    openMapWindow();
    const auto first = planMap(5);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pattern, QStringLiteral("9-site disc"));
    const auto second = planMap(9);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pattern, QStringLiteral("5-site disc"));
    EXPECT_DOUBLE_EQ(second->shape.diameter, diameter);

    destroyWindow();
    openMapWindow();
    gui().diamspin->setValue(150);
    const auto later = planMap(5);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->pattern, QStringLiteral("9-site disc"));
    EXPECT_DOUBLE_EQ(later->shape.diameter, diameter);
}

} // namespace
