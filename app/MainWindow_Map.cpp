// SPDX-License-Identifier: MIT
// The guided map: the map window, a new map planned for the window's sample
// and probe, and each site measured as a run with the window's settings and
// the site's geometric factor, its result handed to the map's presenter.
#include "app/Dialogs.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "gui/TeskorWidgets/RunProgress.h"
#include "measurement/RunResult.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/results/ResultFigures.h"
#include "presenters/MapPresenter.h"
#include "views/map/MapSetupDialog.h"
#include "views/map/MapText.h"
#include "views/map/MapView.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <cmath>
#include <vector>

namespace {

using Button = views::MapView::Button;

const QString mapSuffix = QStringLiteral(" Map");

// The plan a new map starts with, as the setup dialog offers it: 9 sites
// inside a 5 mm edge exclusion on a disc, 3 x 3 sites inside a 4 mm margin
// on a rectangle.
constexpr int discSites = 9;
constexpr double discEdgeExclusion = 5;
constexpr int gridRows = 3;
constexpr int gridColumns = 3;
constexpr double gridMargin = 4;

// Where the setup dialog's last plan is kept.
const QString setupGroup = QStringLiteral("map/setup");

} // namespace

void MainWindow::show_map() {
    buildMap();
    if (!map_view->isVisible()) {
        map_view->resize(1100, 620);
        map_view->show();
    }
    map_view->raise();
    map_view->activateWindow();
}

void MainWindow::buildMap() {
    if (map_view)
        return;
    // A window of its own, closed and destroyed with this one.
    map_view = new views::MapView(this);
    map_view->setWindowFlag(Qt::Window);
    map_view->setWindowTitle(QStringLiteral("Map"));
    map_view->setWindowIcon(windowIcon());
    map_view->setConfirm([this](QWidget* parent, const QString& title, const QString& text) {
        return dialogs_->askYesNo(parent, title, text);
    });
    map_presenter = new presenters::MapPresenter(this);
    map_presenter->connectView(map_view);
    // The window offers the plan for its own sample and probe, and the map's
    // file in its save directory: it answers New Map and Open a Map File itself.
    QObject::disconnect(map_view->button(Button::NewMap), &QPushButton::clicked, map_view, nullptr);
    QObject::disconnect(map_view->openMapAction(), &QAction::triggered, map_view, nullptr);
    connect(map_view->button(Button::NewMap), &QPushButton::clicked, this, &MainWindow::newMap);
    connect(map_view->openMapAction(), &QAction::triggered, this, &MainWindow::resumeMap);
    // Stop and Escape in the map window stop the site as the main window's Stop does:
    // the run polls the flag on its own thread.
    connect(map_view, &views::MapView::stopRequested, sr, &SheetResistivity::set_stop,
            Qt::DirectConnection);
    connect(map_presenter, &presenters::MapPresenter::measureRequested, this,
            &MainWindow::measureSite);
    connect(sr, &SheetResistivity::runFinished, this, &MainWindow::siteRunFinished);
    // The site's ramp and repeats, in the map window too.
    connect(sr, &SheetResistivity::progress, map_view,
            [this](const QString& stage, int step, int total, double volts) {
                if (!mapSite_)
                    return;
                if (stage == QLatin1String("ramp"))
                    map_view->siteProgress()->rampStep(step, volts);
                else if (stage == QLatin1String("repeat"))
                    map_view->siteProgress()->repeat(step, total);
            });
    connect(sr, &SheetResistivity::plotdata, map_view,
            [this](const QVector<double>&, const QVector<double>& y, int index) {
                if (mapSite_ && index == 0 && !y.isEmpty())
                    map_view->siteProgress()->rampCurrent(y.last());
            });
}

void MainWindow::newMap() {
    views::MapSetupDialog dialog(gui->probespin->value(), map_view);
    QSettings settings;
    settings.beginGroup(setupGroup);
    // The last map's shape and pattern, else a plan for the window's sample.
    if (!dialog.restoreChoices(settings)) {
        if (gui->geombox->currentText() == QLatin1String(SettingsKeys::circular))
            dialog.setDisc(gui->diamspin->value(), discSites, discEdgeExclusion, 0);
        else
            dialog.setGrid(gui->lengthspin->value(), gui->widthspin->value(), gridRows, gridColumns,
                           gridMargin);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto session = dialog.session();
    if (!session)
        return;
    dialog.saveChoices(settings);
    const QString sample = gui->subline->text().trimmed();
    const QString file =
        (sample.isEmpty() ? QStringLiteral("Map") : sample + mapSuffix) + QStringLiteral(".json");
    auto path =
        dialogs_->saveFile(map_view, QStringLiteral("Keep the Map In"),
                           QDir(gui->directline->text()).filePath(file), views::MapView::mapFilter);
    if (!path)
        return;
    if (QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".json");
    map_presenter->start(*session, *path);
}

void MainWindow::resumeMap() {
    const auto path = dialogs_->openFile(map_view, QStringLiteral("Resume a Map"),
                                         gui->directline->text(), views::MapView::mapFilter);
    if (path)
        map_presenter->resume(*path);
}

void MainWindow::measureSite(int index, double geometricFactor) {
    const MapSession& session = *map_presenter->session();
    const auto refuse = [this](const QString& why) {
        map_view->showMessage(why);
        map_presenter->cancelMeasurement();
    };
    // The site factors hold for the spacing the map was planned with.
    if (std::fabs(gui->probespin->value() - session.spacing()) > 1e-9) {
        const QString mm = views::MapText::mm(session.spacing());
        const QString warning = QStringLiteral("This map was planned for a probe spacing of %1 "
                                               "mm: set Probe Spacing to %1 mm to measure it")
                                    .arg(mm);
        print_warning(warning);
        refuse(warning);
        return;
    }
    const QString& label = session.sites()[std::size_t(index)].site.label;
    const QString name =
        QStringLiteral("%1 site %2")
            .arg(presenters::MapPresenter::sampleOfMap(map_presenter->mapPath()), label);
    if (const auto problem = startRun(geometricFactor, name)) {
        refuse(*problem);
        return;
    }
    mapSite_ = index;
    map_view->showMessage(QString());
    const RunSettings run = sr->settings();
    map_view->siteProgress()->begin(run.targetAmperes(), run.v_max, run.repeats);
}

// The last signal of every run: a map site's run answers the presenter.
void MainWindow::siteRunFinished(const RunResult& result) {
    if (!mapSite_)
        return;
    const int index = *mapSite_;
    mapSite_.reset();
    sr->set_site_factor(0);
    map_view->siteProgress()->end();
    const QString& label = map_presenter->session()->sites()[std::size_t(index)].site.label;
    const MapRun::SiteOutcome outcome = RunDocumentBuilder::siteOutcome(result);
    const QString kept =
        map_presenter->remeasuring() ? QStringLiteral("; its earlier value is kept") : QString();
    if (outcome.kind == MapRun::SiteOutcome::Kind::Stopped) {
        map_presenter->cancelMeasurement();
        map_view->showMessage(
            QStringLiteral("Site %1 was not measured: the measurement was stopped%2")
                .arg(label, kept));
    } else if (outcome.kind == MapRun::SiteOutcome::Kind::Measured) {
        map_presenter->siteMeasured(index, outcome.sheetResistance, outcome.deviation,
                                    outcome.repeats);
    } else {
        // Before the answer, which may complete the map and say so.
        map_view->showMessage(
            QStringLiteral("Site %1 failed: %2%3").arg(label, result.message, kept));
        map_presenter->siteFailed(index, result.message);
    }
}

QString MainWindow::savedSampleName() const {
    return siteSampleName_.isEmpty() ? gui->subline->text() : siteSampleName_;
}
