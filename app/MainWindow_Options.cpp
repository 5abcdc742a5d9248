// SPDX-License-Identifier: MIT
// The measurement options: the Measurement Settings dialog and what the
// window tells the engine about them.
#include "app/MainWindow.h"
#include "measurement/SheetResistivity.h"
#include "views/MenuBar.h"
#include "views/settings/MeasurementSettingsDialog.h"

#include <QAction>

namespace {

// How the window offers the physics when a published factor stands apart
// from it; fpp-measure names its option instead.
const char* const exactModeHint =
    "\"Exact (method of images)\" in Edit > Measurement Settings uses it";

} // namespace

void MainWindow::initOptions() {
    sr->set_exact_mode_hint(QString::fromLatin1(exactModeHint));
    connect(menu_bar->measurement_settings_action, &QAction::triggered, this,
            &MainWindow::editMeasurementSettings);
}

void MainWindow::editMeasurementSettings() {
    if (findChild<views::MeasurementSettingsDialog*>())
        return; // already open
    auto* dialog = new views::MeasurementSettingsDialog(options_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const MeasurementOptions chosen = dialog->options();
        if (chosen == options_)
            return;
        setMeasurementOptions(chosen);
        print_message(QStringLiteral("Correction factors: ") +
                      Correction::factorModeLabel(chosen.factorMode));
        save_settings(QStringLiteral("Last Used"));
    });
    dialog->open();
}

void MainWindow::setMeasurementOptions(const MeasurementOptions& options) {
    options_ = options;
}
