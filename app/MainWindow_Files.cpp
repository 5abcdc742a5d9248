// SPDX-License-Identifier: MIT
// Data files: the save directory and writing the three files of a measurement.
#include "app/Dialogs.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "measurement/files/DataFileSaver.h"

#include <cstdio>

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

void MainWindow::save_data(const Table& iv, const Table& results, const Table& settings) {
    print_message(QStringLiteral("Saving..."));
    const SaveOutcome outcome =
        DataFileSaver::save(gui->directline->text(), savedSampleName(), iv, results, settings);
    if (!outcome.errorReport.isEmpty()) {
        std::fputs(qPrintable(outcome.errorReport + QLatin1Char('\n')), stderr);
    }
    if (outcome.saved) {
        for (const QString& line : outcome.savedToLines())
            print_message(line, QStringLiteral("g"));
        print_message(QString::fromLatin1(SaveOutcome::dataSavedLine), QStringLiteral("g"));
    } else {
        print_warning(outcome.warning);
    }
    enable_fields(true);
}
