// SPDX-License-Identifier: MIT
// Measurement control: the input checks, handing the settings to the
// measurement, locking the controls, and showing plots and results.
#include "app/CrashReporter.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "measurement/MeasurementSetup.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/files/SettingsProfile.h"
#include "measurement/results/ResultFigures.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

void MainWindow::start_measurement() {
    if (sr->isRunning())
        return;
    const ProfileSettings settings = currentSettings();
    const QString address = gui->addrbox->currentText();
    if (const auto problem = MeasurementSetup::inputProblem(settings, address)) {
        print_warning(*problem);
        return;
    }
    save_settings(QString::fromLatin1(SettingsProfile::lastUsedName));
    MeasurementSetup::handOver(*sr, settings, address, gui->autoyes->isChecked());
    sr->start();
}

void MainWindow::enable_fields(bool enable) {
    QWidget* const controls[] = {gui->conngroup, gui->expgroup,   gui->thickspin, gui->geombox,
                                 gui->setbox,    gui->directbtn,  gui->addrbox,   gui->savegroup,
                                 gui->geominfo,  gui->lengthinfo, gui->widthinfo, gui->diaminfo,
                                 gui->thickinfo};
    for (QWidget* w : controls)
        w->setEnabled(enable);
    gui->enable_measure(enable);
    gui->enable_load(enable);
    gui->enable_save(enable);
    gui->enable_delete(enable);
    // Only the size fields of the chosen geometry follow; the others stay as they are.
    if (gui->geombox->currentText() == QLatin1String(SettingsKeys::circular)) {
        gui->diamspin->setEnabled(enable);
    } else {
        gui->lengthspin->setEnabled(enable);
        gui->widthspin->setEnabled(enable);
    }
}

void MainWindow::clear_results() {
    gui->sheetresult->setText(ResultFigures::emptySheetResult);
    gui->sheetstand->setText(ResultFigures::emptySheetStand);
    gui->resistresult->setText(ResultFigures::emptyResistResult);
    gui->resiststand->setText(ResultFigures::emptyResistStand);
    gui->conductresult->setText(ResultFigures::emptyConductResult);
    gui->conductstand->setText(ResultFigures::emptyConductStand);
    gui->warningbox->clear();
    gui->warningbox->setToolTip(QString());
    gui->savebtn->setEnabled(false);
    gui->ivcurve->setData({}, {});
    gui->innercurve->setData({}, {});
    gui->sheetcurve->setData({}, {});
    flushEvents();
}

void MainWindow::plot_results(const QVector<double>& x, const QVector<double>& y, int index) {
    switch (index) {
    case 0:
        gui->ivcurve->setData(x, y);
        break;
    case 1:
        gui->innercurve->setData(x, y);
        break;
    case 2:
        gui->sheetcurve->setData(x, y);
        break;
    default:
        return;
    }
    flushEvents();
}

void MainWindow::display_results(const QVector<double>& sheetResistances, double thickness) {
    print_message(QStringLiteral("Calculating sheet resistance"));
    const auto figures = ResultFigures::compute(
        std::vector<double>(sheetResistances.begin(), sheetResistances.end()), thickness);
    gui->sheetresult->setText(figures.sheetResult);
    gui->sheetstand->setText(figures.sheetStand);
    if (thickness != 0) {
        print_message(QStringLiteral("Calculating resistivity and conductivity"));
        if (figures.conductivityMissing) {
            print_warning(ResultFigures::conductivityWarning);
            print_message(ResultFigures::conductivityLogLine, QStringLiteral("r"));
        }
        gui->resistresult->setText(figures.resistResult);
        gui->resiststand->setText(figures.resistStand);
        if (!figures.conductivityMissing) {
            gui->conductresult->setText(figures.conductResult);
            gui->conductstand->setText(figures.conductStand);
        }
    }
    gui->savebtn->setEnabled(true);
}

// A failure the run could not handle itself: the run has already returned
// the instrument to idle where it could and released the controls.
void MainWindow::measurement_failed(const std::exception_ptr& error) {
    CrashReporter::except_hook(error);
}
