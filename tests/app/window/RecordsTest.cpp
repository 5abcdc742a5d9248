// SPDX-License-Identifier: MIT
// The window's lab records: a run measured against the simulated instrument
// lands in the catalogue with the operator and notes typed, the two fields
// are remembered across a restart and stay out of the profiles, a stored run
// opened from History shows its plots and results and opens its folder, and
// a lab catalogue that is away keeps the run locally and says so.
#include "WindowTest.h"
#include "app/CatalogueWriter.h"
#include "measurement/SheetResistivity.h"
#include "measurement/catalogue/Catalogue.h"
#include "measurement/catalogue/RunDocumentParse.h"
#include "measurement/submodules/Correction.h"
#include "tests/support/WaitFor.h"
#include "views/MenuBar.h"
#include "views/history/HistoryView.h"
#include "views/history/RunTableModel.h"
#include "views/history/StoredRunPanel.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <cmath>

namespace {

using fpp::test::SimulatorProcess;

using RecordsTest = WindowTest;

// Catches what the window hands to the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

std::vector<StoredRun> runsIn(const QString& url) {
    auto opened = Catalogue::open(url);
    EXPECT_TRUE(opened.ok()) << qPrintable(opened.error);
    if (!opened.ok())
        return {};
    auto listed = (*opened.value)->list();
    EXPECT_TRUE(listed.ok()) << qPrintable(listed.error);
    return listed.ok() ? *listed.value : std::vector<StoredRun>{};
}

// The correction the window computes for the default 20 x 15 mm sample at
// 1.27 mm spacing, presented by the simulator so the true 100 ohm per
// square comes out.
QString presentedCorrection() {
    return QString::number(Correction::factor(1.27, QStringLiteral("Rectangular"), 25, 20, 15), 'g',
                           17);
}

TEST_F(RecordsTest, ARunMeasuredInTheWindowLandsInTheCatalogueWithOperatorAndNotes) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim({"--no-tcp", "--no-udp", "--geometry-factor", presentedCorrection()});
    setExtraPorts({sim.ptyPath()});
    openWindow();
    configureShortRun(3);
    gui().operatorline->setFocus();
    QTest::keyClicks(gui().operatorline, QStringLiteral("Ana Lindqvist"));
    QTest::keyClicks(gui().notesline, QStringLiteral("annealed 2 h, \"batch\" 7"));

    QSignalSpy stored(window->records, &CatalogueWriter::stored);
    ASSERT_TRUE(measureAndWait());
    ASSERT_TRUE(stored.count() > 0 || stored.wait(15000));
    const auto outcome = stored.at(0).at(0).value<StoreOutcome>();
    EXPECT_EQ(outcome.status, StoreOutcome::Status::Stored) << qPrintable(outcome.message);

    const auto runs = runsIn(MainWindow::localCatalogueUrl());
    ASSERT_EQ(runs.size(), 1u);
    const RunDocument& d = runs[0].document;
    EXPECT_EQ(d.uuid, stored.at(0).at(1).value<QUuid>());
    EXPECT_EQ(d.sample, QStringLiteral("Sample 1"));
    EXPECT_EQ(d.operatorName, QStringLiteral("Ana Lindqvist"));
    EXPECT_EQ(d.notes, QStringLiteral("annealed 2 h, \"batch\" 7"));
    EXPECT_EQ(d.outcome, RunDocument::Outcome::Completed);
    EXPECT_EQ(d.instrument.address, sim.ptyPath());
    EXPECT_LE(d.start, d.end);
    // The simulated film is 100 ohm per square; the readings carry its noise.
    ASSERT_EQ(d.repeats.size(), 3u);
    EXPECT_EQ(d.results.n, 3);
    EXPECT_NEAR(d.results.mean, 100.0, 1.0);
    EXPECT_EQ(d.ramp.size(), static_cast<std::size_t>(window->sr->lastResult().smuV.size()));
    // The three files of the automatic save and the run's document beside
    // them, each where it was written; the document file is the catalogue's run.
    ASSERT_EQ(d.files.size(), 4);
    for (const QString& file : d.files)
        EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
    EXPECT_TRUE(
        d.files.contains(saveDir->filePath(QStringLiteral("Sample 1 Sheet-resistance.csv"))));
    const QString runFile = saveDir->filePath(QStringLiteral("Sample 1 Run.json"));
    ASSERT_TRUE(d.files.contains(runFile));
    QFile beside(runFile);
    ASSERT_TRUE(beside.open(QIODevice::ReadOnly));
    const RunDocumentParse fromFile = RunDocument::fromJsonText(beside.readAll());
    ASSERT_TRUE(fromFile.document) << qPrintable(fromFile.error);
    EXPECT_EQ(fromFile.document->uuid, d.uuid);
    EXPECT_EQ(fromFile.document->operatorName, d.operatorName);
    // Nothing about the record in the log when all went well.
    EXPECT_TRUE(log().lines().filter(QStringLiteral("catalogue")).isEmpty())
        << qPrintable(log().lines().join(QLatin1Char('\n')));
}

TEST_F(RecordsTest, OperatorAndNotesAreRememberedAndStayOutOfTheProfiles) {
    openWindow();
    ASSERT_TRUE(gui().operatorline->text().isEmpty());
    window->save_settings(QStringLiteral("Plain"));
    const QByteArray plain = readFile(profilePath(QStringLiteral("Plain")));
    ASSERT_FALSE(plain.isEmpty());

    gui().operatorline->setFocus();
    QTest::keyClicks(gui().operatorline, QStringLiteral("Bo"));
    QTest::keyClick(gui().operatorline, Qt::Key_Tab); // leaving the field keeps it
    QTest::keyClicks(gui().notesline, QStringLiteral("wafer 3"));
    window->close(); // closing keeps both
    window->save_settings(QStringLiteral("Typed"));
    EXPECT_EQ(readFile(profilePath(QStringLiteral("Typed"))), plain);

    destroyWindow();
    openWindow();
    EXPECT_EQ(gui().operatorline->text(), QStringLiteral("Bo"));
    EXPECT_EQ(gui().notesline->text(), QStringLiteral("wafer 3"));
}

TEST_F(RecordsTest, AStoredRunOpenedFromHistoryShowsItsPlotsAndResultsAndItsFolder) {
    // A run of 1 um film whose files lie in the save folder.
    RunDocument d;
    d.start = QDateTime(QDate(2025, 6, 2), QTime(9, 0), Qt::OffsetFromUTC, 7200);
    d.end = d.start.addSecs(80);
    d.sample = QStringLiteral("Film B");
    d.operatorName = QStringLiteral("Bo");
    d.settings.thickness = 1e-6;
    d.ramp = {{0.1, 1.0e-3, 0.0221}, {0.2, 2.0e-3, 0.0442}, {0.3, 3.0e-3, 0.0663}};
    d.repeats = {
        {3e-3, 0.0663, 47.4}, {3e-3, 0.0664, 47.6}, {3e-3, 0.0, NAN}, {3e-3, 0.0663, 47.5}};
    d.results = RunDocument::Results::of({d.repeats[0], d.repeats[1], d.repeats[3]});
    d.outcome = RunDocument::Outcome::Completed;
    const QString sheetFile =
        saveDir->writeFile(QStringLiteral("Film B Sheet-resistance.csv"), "Measurement\r\n");
    d.files = QStringList{saveDir->filePath(QStringLiteral("I-V/Film B Current-voltage-sweep.csv")),
                          sheetFile};
    {
        auto opened = Catalogue::open(MainWindow::localCatalogueUrl());
        ASSERT_TRUE(opened.ok()) << qPrintable(opened.error);
        ASSERT_TRUE((*opened.value)->add(d).ok());
    }
    UrlCatcher desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");

    openWindow();
    window->menu_bar->history_action->trigger();
    ASSERT_NE(window->history, nullptr);
    EXPECT_TRUE(window->history->isVisible());
    EXPECT_EQ(window->history->catalogueUrl(), MainWindow::localCatalogueUrl());
    ASSERT_TRUE(fpp::test::waitFor([this] { return window->history->model->rowCount() == 1; }));
    window->history->table->setCurrentIndex(window->history->sorted->index(0, 0));
    QTest::mouseClick(window->history->openButton, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // The plots as the run drew them: I-V, inner voltage over current, and
    // each repeat's sheet resistance (the invalid one too).
    ASSERT_EQ(gui().ivcurve->data()->size(), 3);
    ASSERT_EQ(gui().innercurve->data()->size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gui().ivcurve->data()->at(i)->key, d.ramp[i].appliedVoltage);
        EXPECT_EQ(gui().ivcurve->data()->at(i)->value, d.ramp[i].measuredCurrent);
        EXPECT_EQ(gui().innercurve->data()->at(i)->key, d.ramp[i].measuredCurrent);
        EXPECT_EQ(gui().innercurve->data()->at(i)->value, d.ramp[i].innerVoltage);
    }
    ASSERT_EQ(gui().sheetcurve->data()->size(), 4);
    EXPECT_EQ(gui().sheetcurve->data()->at(3)->key, 4.0);
    EXPECT_EQ(gui().sheetcurve->data()->at(3)->value, 47.5);
    // Results over the three valid repeats: mean 47.5, population deviation
    // sqrt(0.02 / 3) = 0.08165; resistivity 47.5 x 1e-6 = 47.5 uOhm m;
    // conductivity mean of 1 / (Rs t) = 21053 S/m.
    EXPECT_EQ(gui().sheetresult->text(), QStringLiteral("47.5 \u03A9/square"));
    EXPECT_EQ(gui().sheetstand->text(), QStringLiteral("\u00B1 81.65 m\u03A9/square"));
    EXPECT_EQ(gui().resistresult->text(), QStringLiteral("47.5 \u00B5\u03A9.m"));
    const double sigma = (1 / 47.4e-6 + 1 / 47.6e-6 + 1 / 47.5e-6) / 3;
    EXPECT_NEAR(sigma, 21053, 0.5);
    EXPECT_EQ(gui().conductresult->text(), QStringLiteral("21.05 kS/m"));
    // Save Results would write the last measured run, not this one.
    EXPECT_FALSE(gui().savebtn->isEnabled());
    EXPECT_TRUE(log().contains(
        QStringLiteral("Showing the stored run of \"Film B\" started %1 (Bo, completed)")
            .arg(d.start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))))
        << qPrintable(log().lines().join(QLatin1Char('\n')));

    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls[0], QUrl::fromLocalFile(saveDir->path()));
}

// A stored run saved under a taken name (every file with " (2)") opens its
// save folder, not its I-V folder; the window says beside its plots that a
// stored run is shown and with what it was measured, read-only, and Back
// puts the window's own run back as it was.
TEST_F(RecordsTest, AStoredRunIsShownBesideItsSettingsAndBackRestoresTheWindow) {
    RunDocument d;
    d.start = QDateTime(QDate(2025, 6, 3), QTime(10, 30), Qt::OffsetFromUTC, 7200);
    d.end = d.start.addSecs(60);
    d.sample = QStringLiteral("Film C");
    d.operatorName = QStringLiteral("Cy");
    d.notes = QStringLiteral("after anneal");
    d.settings.thickness = 2e-7;
    d.settings.targetCurrent = 5e-3;
    d.settings.repeats = 2;
    d.ramp = {{0.1, 1.0e-3, 0.02}, {0.2, 2.0e-3, 0.04}};
    d.repeats = {{3e-3, 0.06, 40.0}, {3e-3, 0.06, 42.0}};
    d.results = RunDocument::Results::of(d.repeats);
    d.outcome = RunDocument::Outcome::Completed;
    d.files = QStringList{
        saveDir->writeFile(QStringLiteral("I-V/Film C Current-voltage-sweep (2).csv"), "x\r\n"),
        saveDir->writeFile(QStringLiteral("Film C Sheet-resistance (2).csv"), "x\r\n"),
        saveDir->writeFile(QStringLiteral("Settings/Film C Settings (2).csv"), "x\r\n")};
    {
        auto opened = Catalogue::open(MainWindow::localCatalogueUrl());
        ASSERT_TRUE(opened.ok()) << qPrintable(opened.error);
        ASSERT_TRUE((*opened.value)->add(d).ok());
    }
    UrlCatcher desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    openWindow();
    // The window's own run, as a measurement left it.
    gui().ivcurve->setData({0.5, 1.0}, {1e-3, 2e-3});
    gui().sheetresult->setText(QStringLiteral("99.9 \u03A9/square"));
    gui().subline->setText(QStringLiteral("Own sample"));
    gui().savebtn->setEnabled(true);

    window->menu_bar->history_action->trigger();
    ASSERT_TRUE(fpp::test::waitFor([this] { return window->history->model->rowCount() == 1; }));
    window->history->table->setCurrentIndex(window->history->sorted->index(0, 0));
    QTest::mouseClick(window->history->openButton, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls[0], QUrl::fromLocalFile(saveDir->path()));

    StoredRunPanel* panel = window->findChild<StoredRunPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisibleTo(window.get()));
    EXPECT_TRUE(panel->heading->text().contains(QStringLiteral("stored run is shown")));
    EXPECT_EQ(panel->sampleLine->text(), QStringLiteral("Film C"));
    EXPECT_EQ(panel->operatorLine->text(), QStringLiteral("Cy"));
    EXPECT_EQ(panel->notesText->toPlainText(), QStringLiteral("after anneal"));
    EXPECT_TRUE(panel->sampleLine->isReadOnly());
    EXPECT_TRUE(panel->operatorLine->isReadOnly());
    EXPECT_TRUE(panel->notesText->isReadOnly());
    EXPECT_EQ(panel->rowText(QStringLiteral("Thickness")), QStringLiteral("200 nm"));
    EXPECT_EQ(panel->rowText(QStringLiteral("Target current")), QStringLiteral("5 mA"));
    EXPECT_EQ(panel->rowText(QStringLiteral("Repeats")), QStringLiteral("2"));
    // The window's own fields are left as they were.
    EXPECT_EQ(gui().subline->text(), QStringLiteral("Own sample"));
    EXPECT_EQ(gui().sheetresult->text(), QStringLiteral("41 \u03A9/square")); // (40 + 42) / 2
    EXPECT_EQ(gui().ivcurve->data()->size(), 2);
    EXPECT_EQ(gui().ivcurve->data()->at(1)->key, 0.2);

    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisibleTo(window.get()));
    ASSERT_EQ(gui().ivcurve->data()->size(), 2);
    EXPECT_EQ(gui().ivcurve->data()->at(1)->key, 1.0);
    EXPECT_EQ(gui().ivcurve->data()->at(1)->value, 2e-3);
    EXPECT_EQ(gui().sheetresult->text(), QStringLiteral("99.9 \u03A9/square"));
    EXPECT_TRUE(gui().savebtn->isEnabled());
}

TEST_F(RecordsTest, ALabCatalogueThatIsAwayKeepsTheRunLocallyAndSaysSo) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    SimulatorProcess sim({"--no-tcp", "--no-udp"});
    setExtraPorts({sim.ptyPath()});
    openWindow();
    configureShortRun(2);
    const QString lab = QStringLiteral("postgresql://fpp@127.0.0.1:%1/lab").arg(closedTcpPort());
    window->setCatalogueSetting(lab);
    EXPECT_EQ(window->catalogueSetting(), lab);
    EXPECT_EQ(window->labCatalogueUrl(), lab);

    QSignalSpy stored(window->records, &CatalogueWriter::stored);
    ASSERT_TRUE(measureAndWait());
    ASSERT_TRUE(stored.count() > 0 || stored.wait(20000));
    EXPECT_EQ(stored.at(0).at(0).value<StoreOutcome>().status, StoreOutcome::Status::KeptLocally);
    EXPECT_TRUE(gui().warningbox->text().contains(QStringLiteral("kept in the local catalogue")))
        << qPrintable(gui().warningbox->text());
    const auto local = runsIn(MainWindow::localCatalogueUrl());
    ASSERT_EQ(local.size(), 1u);
    EXPECT_TRUE(local[0].pending);

    // Cleared, the setting falls back to the local catalogue.
    window->setCatalogueSetting(QString());
    EXPECT_EQ(window->labCatalogueUrl(), MainWindow::localCatalogueUrl());
}

} // namespace

#include "RecordsTest.moc"
