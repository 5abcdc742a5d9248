// SPDX-License-Identifier: MIT
// Lab records: who measures and the notes of the run, each run's record
// stored in the catalogue off the window's thread, the History view, a stored
// run shown again, and the catalogue setting.
#include "app/CatalogueWriter.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "app/ShownResults.h"
#include "app/_version.h"
#include "measurement/SheetResistivity.h"
#include "measurement/catalogue/CatalogueUrl.h"
#include "measurement/catalogue/StoredRun.h"
#include "measurement/files/SettingsProfile.h"
#include "measurement/results/ResultFigures.h"
#include "presenters/MapPresenter.h"
#include "presenters/MeasurementPresenter.h"
#include "views/MenuBar.h"
#include "views/history/HistoryView.h"
#include "views/history/RecordsDialog.h"
#include "views/history/RunFolder.h"
#include "views/history/RunTableModel.h"
#include "views/history/StoredRunPanel.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace {

const QString recordsGroup = QStringLiteral("Records");
const QString catalogueKey = QStringLiteral("catalogue");
const QString operatorKey = QStringLiteral("operator");
const QString notesKey = QStringLiteral("notes");
// The stored run's panel beside the window, in pixels.
constexpr int storedRunPanelWidth = 200;
// How long after start the runs kept locally are sent on.
constexpr int pendingFlushDelayMs = 1500;
// The catalogue when the window's setting is empty, as fpp-measure reads it.
const char catalogueVariable[] = "FPP_CATALOGUE";

QString recordsValue(const QString& key) {
    QSettings settings;
    return settings.value(recordsGroup + QLatin1Char('/') + key).toString();
}

} // namespace

QString MainWindow::localCatalogueUrl() {
    return CatalogueUrl::defaultUrl(SettingsProfile::profileFolder());
}

QString MainWindow::catalogueSetting() const {
    return recordsValue(catalogueKey).trimmed();
}

QString MainWindow::labCatalogueUrl() const {
    const QString setting = catalogueSetting();
    if (!setting.isEmpty())
        return setting;
    const QString variable = qEnvironmentVariable(catalogueVariable).trimmed();
    return variable.isEmpty() ? localCatalogueUrl() : variable;
}

void MainWindow::initRecords() {
    readRecordFields();
    records = new CatalogueWriter(labCatalogueUrl(), localCatalogueUrl(), this);
    connect(records, &CatalogueWriter::stored, this,
            [this](const StoreOutcome& outcome) { recordStored(outcome); });
    connect(records, &CatalogueWriter::flushed, this, [this](const FlushOutcome& outcome) {
        if (outcome.sent > 0)
            print_message(QStringLiteral("%1 run(s) kept locally were sent to the lab catalogue")
                              .arg(outcome.sent),
                          QStringLiteral("g"));
        if (!outcome.message.isEmpty())
            print_message(outcome.message, QStringLiteral("r"));
    });
    connect(sr, &SheetResistivity::runFinished, this, &MainWindow::recordRun);
    connect(menu_bar->history_action, &QAction::triggered, this, &MainWindow::showHistory);
    connect(menu_bar->records_settings_action, &QAction::triggered, this,
            &MainWindow::editRecordsSettings);
    connect(gui->operatorline, &QLineEdit::editingFinished, this, [this] { writeRecordFields(); });
    connect(gui->notesline, &QLineEdit::editingFinished, this, [this] { writeRecordFields(); });
    // Runs kept here while the lab catalogue was away are sent at start, once
    // the window is up: nothing of the catalogue is loaded before it shows.
    QTimer::singleShot(pendingFlushDelayMs, records, [this] { records->flushPending(); });
}

void MainWindow::readRecordFields() {
    gui->operatorline->setText(recordsValue(operatorKey));
    gui->notesline->setText(recordsValue(notesKey));
}

void MainWindow::writeRecordFields() const {
    QSettings settings;
    settings.beginGroup(recordsGroup);
    settings.setValue(operatorKey, gui->operatorline->text());
    settings.setValue(notesKey, gui->notesline->text());
    settings.endGroup();
}

void MainWindow::beginRecord() {
    // The new run takes the place of a stored run shown.
    leaveStoredRun(false);
    writeRecordFields();
    runContext_ = RunContext{savedSampleName(), {}, {}, QString::fromLatin1(fpp::version), {}, {}};
}

// The sample name is locked during the run, so it is the one taken at
// Measure; operator and notes stay open and are taken at the end, so a note
// written while the run goes is in its record.
void MainWindow::recordRun(const RunResult& result) {
    runContext_.operatorName = gui->operatorline->text().trimmed();
    runContext_.notes = gui->notesline->text().trimmed();
    writeRecordFields();
    // A map site's run names its map and site.
    if (mapSite_ && map_presenter && map_presenter->session())
        runContext_.map = RunDocumentBuilder::mapOfSite(*map_presenter->session(), *mapSite_);
    RunDocument document = RunDocumentBuilder::build(result, runContext_);
    // The document saved beside the files is the same run: the catalogue
    // gets it under the same identity.
    if (savedDocument_ && savedDocument_->start == document.start)
        document.uuid = savedDocument_->uuid;
    records->store(document);
    runContext_.files.clear();
}

void MainWindow::recordStored(const StoreOutcome& outcome) {
    switch (outcome.status) {
    case StoreOutcome::Status::Stored:
        if (!outcome.message.isEmpty())
            print_message(outcome.message, QStringLiteral("g"));
        break;
    case StoreOutcome::Status::KeptLocally:
        print_warning(outcome.message);
        break;
    case StoreOutcome::Status::Failed:
        print_warning(QStringLiteral("The run could not be stored in the catalogue: ") +
                      outcome.message);
        break;
    }
    if (history && history->isVisible())
        history->reload();
}

void MainWindow::showHistory() {
    if (!history) {
        history = new HistoryView(this);
        connect(history, &HistoryView::runOpened, this, &MainWindow::openRun);
    }
    history->setCatalogueUrls(labCatalogueUrl(), localCatalogueUrl());
    history->show();
    history->raise();
    history->activateWindow();
}

void MainWindow::openRun(const StoredRun& run) {
    if (measurement_presenter->running()) {
        print_warning(QStringLiteral("A measurement is under way; open the stored run after it"));
        return;
    }
    const RunDocument& d = run.document;
    if (!liveResults_) {
        liveResults_ = std::make_shared<ShownResults>(ShownResults::of(*gui));
        liveSheetResistances_ = shownSheetResistances_;
        liveThickness_ = shownThickness_;
    }
    clear_results();
    QVector<double> smuV, smuI, vsenseV, repeat, sheet;
    for (const RunDocument::RampReading& r : d.ramp) {
        smuV << r.appliedVoltage;
        smuI << r.measuredCurrent;
        vsenseV << r.innerVoltage;
    }
    QVector<double> valid;
    for (std::size_t i = 0; i < d.repeats.size(); ++i) {
        repeat << static_cast<double>(i + 1);
        sheet << d.repeats[i].sheetResistance;
        if (std::isfinite(d.repeats[i].sheetResistance))
            valid << d.repeats[i].sheetResistance;
    }
    gui->ivcurve->setData(smuV, smuI);
    gui->innercurve->setData(smuI, vsenseV);
    gui->sheetcurve->setData(repeat, sheet);

    const double thickness = std::isfinite(d.settings.thickness) ? d.settings.thickness : 0.0;
    if (!valid.isEmpty()) {
        const auto figures =
            ResultFigures::compute(std::vector<double>(valid.begin(), valid.end()), thickness);
        const std::pair<QLabel*, const QString*> fields[] = {
            {gui->sheetresult, &figures.sheetResult},
            {gui->sheetstand, &figures.sheetStand},
            {gui->resistresult, &figures.resistResult},
            {gui->resiststand, &figures.resistStand},
            {gui->conductresult, &figures.conductResult},
            {gui->conductstand, &figures.conductStand},
        };
        for (const auto& [label, text] : fields)
            label->setText(*text);
        showResultStatistics(valid, thickness);
    }
    // Save Results writes the last measured run, which is not the one shown.
    gui->savebtn->setEnabled(false);
    print_message(
        QStringLiteral("Showing the stored run of \"%1\" started %2 (%3, %4)")
            .arg(d.sample, RunTableModel::timeText(d.start),
                 d.operatorName.isEmpty() ? QStringLiteral("no operator") : d.operatorName,
                 RunDocument::outcomeWord(d.outcome)));

    showStoredRunPanel(d);
    const QString folder = RunFolder::of(d.files);
    if (folder.isEmpty()) {
        print_message(QStringLiteral("The run saved no files, so there is no folder to open"));
    } else if (!QFileInfo(folder).isDir()) {
        print_warning(QStringLiteral("The folder of the run's files no longer exists: ") +
                      QDir::toNativeSeparators(folder));
    } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        print_warning(QStringLiteral("Could not open the folder ") +
                      QDir::toNativeSeparators(folder));
    }
}

// Window-modal, without an event loop of its own: the address is asked on
// OK and the answer taken when the dialog closes.
void MainWindow::showStoredRunPanel(const RunDocument& d) {
    if (!storedRunDock_) {
        storedRunPanel_ = new StoredRunPanel;
        storedRunDock_ = new QDockWidget(QStringLiteral("Stored Run"), this);
        storedRunDock_->setObjectName(QStringLiteral("storedRun"));
        storedRunDock_->setFeatures(QDockWidget::DockWidgetMovable |
                                    QDockWidget::DockWidgetFloatable);
        // Narrow: beside the window on a 1280 pixel screen.
        storedRunPanel_->setFixedWidth(storedRunPanelWidth);
        storedRunDock_->setWidget(storedRunPanel_);
        addDockWidget(Qt::RightDockWidgetArea, storedRunDock_);
        connect(storedRunPanel_, &StoredRunPanel::backRequested, this,
                [this] { leaveStoredRun(true); });
    }
    storedRunPanel_->showRun(d);
    storedRunDock_->show();
    storedRunDock_->raise();
}

// Back to the window's own measurement: as it was shown before the first
// stored run was opened (restore), or left as a new run draws it.
void MainWindow::leaveStoredRun(bool restore) {
    if (!liveResults_)
        return;
    if (restore) {
        clear_results();
        liveResults_->restore(*gui);
        showResultStatistics(liveSheetResistances_, liveThickness_);
        print_message(QStringLiteral("Back to the current run"));
    }
    liveResults_.reset();
    storedRunDock_->hide();
}

void MainWindow::editRecordsSettings() {
    auto* dialog = new RecordsDialog(catalogueSetting(), localCatalogueUrl(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (!dialog->answer().isEmpty())
            print_message(dialog->answer());
        setCatalogueSetting(dialog->url());
    });
    dialog->open();
}

void MainWindow::setCatalogueSetting(const QString& url) {
    {
        QSettings settings;
        settings.setValue(recordsGroup + QLatin1Char('/') + catalogueKey, url.trimmed());
    }
    records->setUrls(labCatalogueUrl(), localCatalogueUrl());
    records->flushPending();
    if (history)
        history->setCatalogueUrls(labCatalogueUrl(), localCatalogueUrl());
    print_message(QStringLiteral("Runs are stored in the catalogue ") + labCatalogueUrl());
}
