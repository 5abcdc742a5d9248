// SPDX-License-Identifier: MIT
// Data files: the save directory and writing the three files of a measurement.
#include "app/Dialogs.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "malvorin/Logging.h"
#include "measurement/SheetResistivity.h"
#include "measurement/catalogue/RunDocumentBuilder.h"
#include "measurement/files/DataFileSaver.h"
#include "presenters/MapPresenter.h"

void MainWindow::choose_directory() {
    print_message(QStringLiteral("Select save directory"));
    const auto dir = dialogs_->chooseDirectory(this, QStringLiteral("Select Directory"),
                                               gui->directline->text());
    if (!dir) {
        print_message(QStringLiteral("Selection cancelled"));
        return;
    }
    gui->directline->setText(*dir);
    print_message(QStringLiteral("Save directory set to: ") + *dir);
}

// The three files of the run and, for a run measured here, its document
// "NAME Run.json" beside them, all four or none. The document is the one the
// catalogue gets at the run's end, so the file and the catalogue name the
// same run.
void MainWindow::save_data(const Table& iv, const Table& results, const Table& settings) {
    print_message(QStringLiteral("Saving..."));
    const RunResult result = sr->lastResult();
    std::optional<RunDocument> document;
    if (result.started.isValid()) {
        runContext_.operatorName = gui->operatorline->text().trimmed();
        runContext_.notes = gui->notesline->text().trimmed();
        if (mapSite_ && map_presenter && map_presenter->session())
            runContext_.map = RunDocumentBuilder::mapOfSite(*map_presenter->session(), *mapSite_);
        runContext_.accuracy = accuracyFor(result);
        document = RunDocumentBuilder::build(result, runContext_);
        if (savedDocument_ && savedDocument_->start == document->start)
            document->uuid = savedDocument_->uuid; // a second copy of the same run
    }
    // Made for each set of names tried, so the document lists the files as
    // they are finally called, itself included.
    const auto documentBytes = [&document](const QStringList& files) {
        document->files = files;
        return document->toJsonText();
    };
    const SaveOutcome outcome = DataFileSaver::save(
        gui->directline->text(), savedSampleName(), iv, results, settings,
        document ? DataFileSaver::Document(documentBytes) : DataFileSaver::Document());
    // The window's warning says what failed; the details go to the log.
    if (!outcome.errorReport.isEmpty())
        malvorin::logging::rootLogger()->error("{}", outcome.errorReport.toStdString());
    if (outcome.saved) {
        runContext_.files = outcome.files;
        if (document)
            savedDocument_ = document;
        for (const QString& line : outcome.savedToLines())
            print_message(line, QStringLiteral("g"));
        print_message(QString::fromLatin1(SaveOutcome::dataSavedLine), QStringLiteral("g"));
    } else {
        print_warning(outcome.warning);
    }
    enable_fields(true);
}
