// SPDX-License-Identifier: MIT
// Measurement control: the input checks, handing the settings to the
// measurement, locking the controls, and showing plots and results.
#include "app/CrashReporter.h"
#include "app/Dialogs.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "gui/TeskorWidgets/RunProgress.h"
#include "measurement/CheckedRun.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SaveTarget.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/files/SettingsProfile.h"
#include "measurement/results/ResultFigures.h"
#include "measurement/results/SpreadFormat.h"
#include "presenters/MeasurementPresenter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One result quantity per repeat, for the statistics and the clipboard.
struct Quantity {
    // Name and unit are UTF-8 bytes, decoded with QString::fromUtf8 wherever they are shown; the
    // unit can hold the ohm sign.
    const char* name;
    const char* unit;
    std::vector<double> values;
};

// The quantities the display shows for these sheet resistances (Ω/square)
// and thickness (m): resistivity ρ = Rs·t and conductivity 1/ρ only with a
// thickness, conductivity only where no resistivity is zero.
std::vector<Quantity> quantitiesOf(const QVector<double>& sheet, double thickness) {
    // The order is fixed: sheet resistance, resistivity, conductivity. showResultStatistics pairs
    // the entries with its labels by position. The first entry is there even without repeats, so
    // callers must cope with empty values.
    std::vector<Quantity> out{{"Roror Uzezazezud", "\u03A9/square", {sheet.begin(), sheet.end()}}};
    if (thickness == 0 || sheet.isEmpty())
        return out;
    Quantity rho{"Resistivity", "\u03A9.m", {}};
    Quantity sigma{"Conductivity", "S/m", {}};
    // For example, 100 Ω/square at a thickness of 1e-6 m gives 1e-4 Ω.m and 1e4 S/m.
    for (double rs : sheet) {
        rho.values.push_back(rs * thickness);
        sigma.values.push_back(1 / (rs * thickness));
    }
    // Checked before rho is moved from. A single zero drops the conductivity of the whole run,
    // since its reciprocal would be infinite and spoil the mean.
    const bool anyZero =
        std::any_of(rho.values.begin(), rho.values.end(), [](double v) { return v == 0; });
    out.push_back(std::move(rho));
    if (!anyZero)
        out.push_back(std::move(sigma));
    return out;
}

// Spreadsheets read the C locale's decimal point and seven digits are more
// than any result carries.
QString plainNumber(double value) {
    // Seven significant digits, not decimals: 1234.56789 becomes 1234.568 and 0.000012345678
    // becomes 1.234568e-05.
    return QString::number(value, 'g', 7);
}

QString statisticsTip(const Quantity& q) {
    // Without values there is no minimum or maximum to dereference below; the empty text also
    // means no tooltip.
    if (q.values.empty())
        return QString();
    const auto [lo, hi] = std::minmax_element(q.values.begin(), q.values.end());
    const double mean = ResultFigures::mean(q.values);
    const double deviation = ResultFigures::populationStdDev(q.values);
    // Taken against the size of the mean, so a deviation of 1 about a mean of -100 reads 1.000 %,
    // not a negative share.
    const double relative = 100 * deviation / std::fabs(mean);
    const QString unit = QString::fromUtf8(q.unit);
    // The minimum and maximum in one format, to two digits of the spread.
    const SpreadFormat format = SpreadFormat::of({*lo, *hi}, {deviation});
    // The count fills %1 first; the three texts then go into %2 to %4 in one pass, so nothing
    // inside them is taken for a placeholder. The last percent sign has no digit after it and
    // stays as it is.
    return QStringLiteral("n = %1\nMinimum: %2\nMaximum: %3\nRelative deviation: %4 %")
        .arg(q.values.size())
        .arg(format.withUnit(*lo, unit), format.withUnit(*hi, unit),
             QString::number(relative, 'f', 3));
}

} // namespace

void MainWindow::start_measurement() {
    // The returned reason can be dropped here: startRun has already shown each refusal as a
    // warning, except that of a run under way, which Measure ignores silently.
    startRun();
}

// Every refusal returns before the last-used profile, the run's record or the measurement object
// is touched. The reason is returned as well as shown, because measureSite repeats it in the map
// window and cancels the site there.
std::optional<QString> MainWindow::startRun(double siteFactor, const QString& siteName) {
    if (measurement_presenter->running())
        return QStringLiteral("A measurement is under way");
    if (const auto busy = remoteBusy()) {
        print_warning(*busy);
        return busy;
    }
    // A number still being typed (Measure by its shortcut keeps the focus in
    // its field) is committed first: the run takes what the fields then say.
    gui->rangeguard->commitAll();
    // Yields either the text of a problem or a run ready to hand over. The settings are read here
    // once, and the later steps use this checked copy.
    const auto checked = CheckedRun::check(currentSettings(), gui->addrbox->currentText(),
                                           gui->autoyes->isChecked());
    if (const QString* problem = std::get_if<QString>(&checked)) {
        print_warning(*problem);
        return *problem;
    }
    const CheckedRun& run = std::get<CheckedRun>(checked);
    const ProfileSettings& settings = run.settings();
    // With saving after the measurement on, a folder or sample name that
    // cannot take the files is found before the instrument is touched.
    const QString sample = siteName.isEmpty() ? gui->subline->text() : siteName;
    // The name checked is the one the files will take: the site's name for a map site, else the
    // sample field. Without automatic saving the folder is not checked at all.
    const auto saveProblem =
        run.saveAfterMeasurement() ? SaveTarget::problem(settings.directory, sample) : std::nullopt;
    if (saveProblem) {
        print_warning(*saveProblem);
        return saveProblem;
    }
    // An ordinary run passes an empty name, which clears the one left by an earlier map site;
    // savedSampleName then falls back to the sample field.
    siteSampleName_ = siteName;
    save_settings(QString::fromLatin1(SettingsProfile::lastUsedName));
    beginRecord();
    run.handTo(*sr);
    // Set for each run before it begins; the default of 0 keeps an earlier site's factor out of an
    // ordinary run.
    sr->set_site_factor(siteFactor);
    // The run's signals arrive queued, so none is handled before this function returns.
    // measureSite relies on that: it sets mapSite_ only after a successful start.
    sr->begin();
    measurement_presenter->runBegun();
    return std::nullopt;
}

void MainWindow::enable_fields(bool enable) {
    measurement_presenter->setControlsEnabled(enable);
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
    // Copy Results works from these values and not from the labels, so they must be emptied along
    // with the display.
    shownSheetResistances_.clear();
    shownThickness_ = 0;
    for (QLabel* value :
         {static_cast<QLabel*>(gui->sheetresult), static_cast<QLabel*>(gui->sheetstand),
          static_cast<QLabel*>(gui->resistresult), static_cast<QLabel*>(gui->resiststand),
          static_cast<QLabel*>(gui->conductresult), static_cast<QLabel*>(gui->conductstand)})
        value->setToolTip(QString());
    clearUncertainty();
}

void MainWindow::plot_results(const QVector<double>& x, const QVector<double>& y, int index) {
    // The index selects the curve, and the vectors replace its data as a whole; an unknown index
    // is ignored.
    switch (index) {
    case 0:
        gui->ivcurve->setData(x, y);
        // The last point of this curve is the newest ramp current; last() must not be called on an
        // empty vector.
        if (!y.isEmpty())
            progress->rampCurrent(y.last());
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
}

void MainWindow::display_results(const QVector<double>& sheetResistances, double thickness) {
    print_message(QStringLiteral("Calculating sheet resistance"));
    const auto figures = ResultFigures::compute(
        std::vector<double>(sheetResistances.begin(), sheetResistances.end()), thickness);
    gui->sheetresult->setText(figures.sheetResult);
    gui->sheetstand->setText(figures.sheetStand);
    // A thickness of 0 means none was given: the resistivity and conductivity labels are then left
    // as they stand.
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
    showResultStatistics(sheetResistances, thickness);
}

void MainWindow::showResultStatistics(const QVector<double>& sheetResistances, double thickness) {
    shownSheetResistances_ = sheetResistances;
    shownThickness_ = thickness;
    // Same order as quantitiesOf, value label first and spread label second.
    const std::pair<QLabel*, QLabel*> fields[] = {
        {gui->sheetresult, gui->sheetstand},
        {gui->resistresult, gui->resiststand},
        {gui->conductresult, gui->conductstand},
    };
    const auto quantities = quantitiesOf(sheetResistances, thickness);
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        // Quantities that are missing get an empty tip, which removes an earlier result's: with
        // thickness 0 only the first pair keeps one.
        const QString tip = i < quantities.size() ? statisticsTip(quantities[i]) : QString();
        fields[i].first->setToolTip(tip);
        fields[i].second->setToolTip(tip);
    }
}

// Recalculated from the stored repeats, so the copied figures carry more digits than the rounding
// of a label might leave.
QString MainWindow::resultsText() const {
    QStringList lines{QStringLiteral("Quantity\tMean\tStandard deviation\tUnit\tRepeats")};
    for (const Quantity& q : quantitiesOf(shownSheetResistances_, shownThickness_)) {
        if (q.values.empty())
            continue;
        lines << QStringList{QString::fromUtf8(q.name), plainNumber(ResultFigures::mean(q.values)),
                             plainNumber(ResultFigures::populationStdDev(q.values)),
                             QString::fromUtf8(q.unit), QString::number(q.values.size())}
                     .join(QLatin1Char('\t'));
    }
    // With the heading alone there is nothing to copy, and the empty text makes copy_results warn
    // instead of overwriting the clipboard.
    return lines.size() > 1 ? lines.join(QLatin1Char('\n')) + QLatin1Char('\n') : QString();
}

void MainWindow::copy_results() {
    const QString text = resultsText();
    if (text.isEmpty()) {
        print_warning(QStringLiteral("No results to copy yet"));
        return;
    }
    QApplication::clipboard()->setText(text);
    print_message(QStringLiteral("Results copied to the clipboard"));
}

void MainWindow::export_plots() {
    const QString start =
        QDir(gui->directline->text()).filePath(gui->subline->text() + QStringLiteral(".png"));
    const auto chosen = dialogs_->saveFile(
        this, QStringLiteral("Export Plots"), start,
        QStringLiteral("PNG image (*.png);;PDF document (*.pdf);;CSV file (*.csv)"));
    if (!chosen)
        return;
    const QFileInfo info(*chosen);
    // Lower case, so a name ending in .PNG is accepted too, and the files are written with .png.
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("pdf") &&
        suffix != QLatin1String("csv")) {
        print_warning(
            QStringLiteral("Export Plots: choose a file name ending in .png, .pdf or .csv"));
        return;
    }
    // One file per plot, named after the chosen name and the plot's title.
    QStringList written;
    for (WhitePlot* plot : {gui->ivgraph, gui->innergraph, gui->sheetgraph}) {
        // Only the last suffix is removed: "a.b.png" gives "a.b - TITLE.png" for each plot.
        const QString path = info.dir().filePath(info.completeBaseName() + QStringLiteral(" - ") +
                                                 plot->title() + QLatin1Char('.') + suffix);
        // The first failure ends the export; plots written before it stay on disk.
        if (!plot->exportTo(path)) {
            print_warning(QStringLiteral("Could not write ") + QDir::toNativeSeparators(path));
            return;
        }
        written << QDir::toNativeSeparators(path);
    }
    print_message(QStringLiteral("Plots exported to: ") + written.join(QStringLiteral(", ")),
                  QStringLiteral("g"));
}

void MainWindow::save_results() {
    if (autoSavedThisRun_)
        print_message(QStringLiteral("This run was already saved after the measurement; "
                                     "Save Results writes a second copy"));
    // The message above only informs: the second copy is requested without asking.
    sr->create_save_data();
}

// A failure the run could not handle itself: the run has already returned
// the instrument to idle where it could and released the controls.
void MainWindow::measurement_failed(const std::exception_ptr& error) {
    CrashReporter::except_hook(error);
}
