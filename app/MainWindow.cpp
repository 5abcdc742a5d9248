// SPDX-License-Identifier: MIT
// The window frame: construction and wiring, the message log and the timed
// warning line, the range and geometry adaptations, persisted state, closing.
#include "MainWindow.h"

#include "app/BackgroundSearch.h"
#include "app/Dialogs.h"
#include "app/LayoutWidgets.h"
#include "app/StartupClock.h"
#include "app/_version.h"
#include "gui/TeskorWidgets/RunProgress.h"
#include "gui/infoboxes.h"
#include "gui/util/TeskorRC.h"
#include "measurement/InputLimits.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/files/SettingsProfile.h"
#include "presenters/MeasurementPresenter.h"
#include "presenters/MenuBarPresenter.h"
#include "presenters/WindowPlacement.h"
#include "views/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTextDocument>
#include <algorithm>

namespace {
const QString windowGroup = QStringLiteral("MainWindow");
constexpr int warningMilliseconds = 10000;

// The log reads a line as markup when it looks like markup, and always when
// it is coloured (a span). The system's messages are plain text, so where
// they would be read as markup they are escaped: "cannot contain ... < > |"
// lost its "< >" in red.
QString logBody(const QString& text, const QString& colour) {
    const bool coloured = colour == QLatin1String("r") || colour == QLatin1String("g") ||
                          colour == QLatin1String("b");
    if (coloured)
        return text.toHtmlEscaped();
    if (Qt::mightBeRichText(text))
        return QStringLiteral("<span>") + text.toHtmlEscaped() + QStringLiteral("</span>");
    return text;
}

// The run's signals other than its messages.
void connectMeasurementResults(MainWindow* window) {
    QObject::connect(window->sr, &SheetResistivity::resetgui, window, &MainWindow::clear_results);
    QObject::connect(window->sr, &SheetResistivity::disable, window, &MainWindow::enable_fields);
    QObject::connect(window->sr, &SheetResistivity::resultsend, window,
                     &MainWindow::display_results);
    QObject::connect(window->sr, &SheetResistivity::plotdata, window, &MainWindow::plot_results);
    QObject::connect(window->sr, &SheetResistivity::savedata, window,
                     [window](const Table& iv, const Table& results, const Table& settings) {
                         // A save while the run is still on screen as under way is
                         // its automatic one.
                         const bool automatic = window->progress->active();
                         window->save_data(iv, results, settings);
                         if (automatic)
                             window->markAutoSaved();
                     });
    QObject::connect(window->sr, &SheetResistivity::progress, window,
                     [window](const QString& stage, int step, int total, double volts) {
                         if (stage == QLatin1String("ramp"))
                             window->progress->rampStep(step, volts);
                         else if (stage == QLatin1String("repeat"))
                             window->progress->repeat(step, total);
                     });
}

} // namespace

MainWindow::MainWindow(std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs ? std::move(dialogs) : std::make_unique<Dialogs>()) {
    initUI();
}

MainWindow::~MainWindow() {
    // A run still going (a close accepted during a measurement) is asked to
    // stop and waited for, so the instrument is back at idle before the
    // program ends. Its remaining messages have nowhere to go.
    QObject::disconnect(sr, nullptr, this, nullptr);
    // A search still going is given up (its thread ends at once).
    search_.reset();
    sr->set_stop();
    sr->wait();
}

void MainWindow::initUI() {
    building_ = true;
    gui = new MainLayout();
    StartupClock::mark("the main layout built");
    sr = new SheetResistivity(this);
    menu_bar = new views::MenuBar();
    menu_bar_presenter = new presenters::MenuBarPresenter(menu_bar, this);
    StartupClock::mark("the menu bar built");

    baseTitle_ = QStringLiteral("Teskor Roror Uzezazezud ") + QString::fromLatin1(fpp::version);
    setWindowTitle(baseTitle_);
    setWindowIcon(TeskorRC::windowIcon());
    setCentralWidget(gui);
    setMenuBar(menu_bar);
    progress = new RunProgress();
    statusBar()->addPermanentWidget(progress);
    setupShortcuts();

    messagereset = new QTimer(this);
    messagereset->setInterval(warningMilliseconds);
    connect(messagereset, &QTimer::timeout, this, &MainWindow::messageTimeout);

    populate_settings(QString::fromLatin1(SettingsProfile::lastUsedName));
    loadLastUsedAtStart();
    StartupClock::mark("the last used settings shown");
    connectSignals();
    initRecords();
    initUncertainty();
    initOptions();
    initRemote();
    StartupClock::mark("the window wired");
    readWindowConfig();
    building_ = false;
}

void MainWindow::connectSignals() {
    connect(sr, qOverload<const QString&>(&SheetResistivity::text), this,
            [this](const QString& text) { print_message(text); });
    connect(sr, qOverload<const QString&, const QString&>(&SheetResistivity::text), this,
            [this](const QString& text, const QString& colour) { print_message(text, colour); });
    connect(sr, &SheetResistivity::note, this,
            [this](const QString& text) { print_message(text); });
    connect(sr, &SheetResistivity::warnsend, this, &MainWindow::print_warning);
    connect(gui->connbox, &QComboBox::textActivated, this, &MainWindow::connection);
    connect(gui->rangebox, &QComboBox::textActivated, this, &MainWindow::set_range_values);
    connect(gui->geombox, qOverload<int>(&QComboBox::activated), this,
            [this](int) { geometry_change(); });
    connect(gui->addrrefresh, &QPushButton::clicked, this,
            [this] { connection(gui->connbox->currentText()); });
    connect(measurement_presenter, &presenters::MeasurementPresenter::measureRequested, this,
            &MainWindow::start_measurement);
    // Direct: the stop request is an atomic flag the run polls on its own thread.
    connect(measurement_presenter, &presenters::MeasurementPresenter::stopRequested, sr,
            &SheetResistivity::set_stop, Qt::DirectConnection);
    // A close confirmed during a run comes back once the run has ended.
    connect(measurement_presenter, &presenters::MeasurementPresenter::closeReady, this,
            &QWidget::close, Qt::QueuedConnection);
    connect(gui->loadbtn, &QPushButton::clicked, this, &MainWindow::load_dialog);
    connect(gui->directline->open, &QAction::triggered, this, &MainWindow::choose_directory);
    connect(gui->savebtn, &QPushButton::clicked, this, &MainWindow::save_results);
    connect(gui->setbtn, &QPushButton::clicked, this, &MainWindow::get_settings_filename);
    connect(gui->setbox, &QComboBox::textActivated, this, &MainWindow::load_box_settings);
    connect(gui->delbtn, &QPushButton::clicked, this,
            [this] { delete_settings(gui->setbox->currentText()); });
    connectMeasurementResults(this);
    connectRunDisplay();
    connect(gui, &MainLayout::entryCorrected, this, &MainWindow::print_warning);
    connect(sr, &SheetResistivity::unexpectedError, this, &MainWindow::measurement_failed);
    connectHelp();
    connect(menu_bar_presenter, &presenters::MenuBarPresenter::search_signal, this,
            [this] { connection(gui->connbox->currentText()); });
    connect(menu_bar_presenter, &presenters::MenuBarPresenter::update_signal, this,
            &MainWindow::checkForUpdates);
    connect(menu_bar_presenter, &presenters::MenuBarPresenter::exit_signal, this, &QWidget::close);
    connect(menu_bar_presenter, &presenters::MenuBarPresenter::copy_results_signal, this,
            &MainWindow::copy_results);
    connect(menu_bar_presenter, &presenters::MenuBarPresenter::export_plots_signal, this,
            &MainWindow::export_plots);
    connect(menu_bar_presenter, &presenters::MenuBarPresenter::map_signal, this,
            &MainWindow::show_map);
}

// A run's start (its reset of the display) shows the progress; its end
// (the controls released, or the thread ended) hides it.
void MainWindow::connectRunDisplay() {
    connect(sr, &SheetResistivity::resetgui, this, &MainWindow::beginRunDisplay);
    connect(sr, &SheetResistivity::disable, this, [this](bool enabled) {
        if (enabled)
            endRunDisplay();
    });
    connect(sr, &SheetResistivity::finished, this, [this] {
        endRunDisplay();
        measurement_presenter->runEnded();
    });
    connect(progress, &RunProgress::changed, this, [this](const QString& summary) {
        setWindowTitle(summary.isEmpty()
                           ? baseTitle_
                           : QStringLiteral("Measuring (%1) \u2014 %2").arg(summary, baseTitle_));
    });
}

void MainWindow::setupShortcuts() {
    measure_action = new QAction(QStringLiteral("Measure"), this);
    measure_action->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Return")),
                                  QKeySequence(QStringLiteral("Ctrl+Enter")),
                                  QKeySequence(Qt::Key_F5)});
    measure_action->setShortcutContext(Qt::WindowShortcut);
    connect(measure_action, &QAction::triggered, this, [this] {
        if (gui->gobtn->isEnabled())
            gui->gobtn->click();
    });
    addAction(measure_action);

    cancel_action = new QAction(QStringLiteral("Cancel"), this);
    cancel_action->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel_action->setShortcutContext(Qt::WindowShortcut);
    addAction(cancel_action);

    const auto keys = [](const QAction* action) {
        QStringList texts;
        for (const QKeySequence& key : action->shortcuts())
            if (key != QKeySequence(QStringLiteral("Ctrl+Enter"))) // the keypad twin of Return
                texts << key.toString(QKeySequence::NativeText);
        return texts.join(QStringLiteral(", "));
    };
    gui->gobtn->setToolTip(QStringLiteral("Start a measurement (%1)").arg(keys(measure_action)));
    gui->stopbtn->setToolTip(
        QStringLiteral("Stop the measurement under way (%1)").arg(keys(cancel_action)));
    measurement_presenter = new presenters::MeasurementPresenter(gui, cancel_action, this);
    measurement_presenter->lockWithRun(menu_bar->search_action);
}

void MainWindow::beginRunDisplay() {
    const int range = std::clamp(gui->rangebox->currentIndex(), 0, 4);
    const double unit =
        QString::fromUtf8(InputLimits::targetRanges[range].unit) == QLatin1String("mA") ? 1e-3
                                                                                        : 1e-6;
    autoSavedThisRun_ = false;
    progress->begin(gui->itargetspin->value() * unit, gui->vmaxspin->value(),
                    gui->repeatspin->value());
}

void MainWindow::endRunDisplay() {
    if (!progress->active())
        return;
    progress->end();
    // A plot the run left empty (a Cancel before its first point) shows its
    // initial axes again instead of the last run's.
    const std::pair<WhitePlot*, ColouredCurve*> plots[] = {
        {gui->ivgraph, gui->ivcurve},
        {gui->innergraph, gui->innercurve},
        {gui->sheetgraph, gui->sheetcurve},
    };
    for (const auto& [plot, curve] : plots) {
        if (!curve->data()->isEmpty())
            continue;
        plot->xAxis->setRange(0, 5);
        plot->yAxis->setRange(0, 5);
        plot->replot(QCustomPlot::rpQueuedReplot);
    }
}

void MainWindow::connectHelp() {
    const std::pair<QPushButton*, void (*)()> help[] = {
        {gui->conninfo, infoboxes::Conn_Info},     {gui->smuinfo, infoboxes::SMU_Info},
        {gui->vsenseinfo, infoboxes::Volt_Info},   {gui->rangeinfo, infoboxes::Range_Info},
        {gui->rateinfo, infoboxes::Samples_Info},  {gui->itargetinfo, infoboxes::Target_Info},
        {gui->vmaxinfo, infoboxes::Max_Info},      {gui->vincinfo, infoboxes::Inc_Info},
        {gui->repeatinfo, infoboxes::Repeat_Info}, {gui->geominfo, infoboxes::Geom_Info},
        {gui->lengthinfo, infoboxes::Length_Info}, {gui->widthinfo, infoboxes::Width_Info},
        {gui->diaminfo, infoboxes::Diam_Info},     {gui->thickinfo, infoboxes::Thick_Info},
        {gui->probeinfo, infoboxes::Probe_Info},
    };
    for (const auto& [button, show] : help)
        connect(button, &QPushButton::clicked, this, [show = show] { show(); });
}

void MainWindow::print_message(const QString& text, const QString& colour) {
    gui->status->addText(logBody(text, colour), colour);
}

void MainWindow::print_warning(const QString& text) {
    gui->warningbox->setText(text);
    // A warning wider than the line shows its beginning, not its end; the
    // whole text is in the tooltip and the log.
    gui->warningbox->setCursorPosition(0);
    gui->warningbox->setToolTip(text);
    messagereset->stop();
    if (!text.isEmpty()) {
        messagereset->start();
        print_message(text, QStringLiteral("r"));
    }
}

void MainWindow::messageTimeout() {
    print_warning(QString());
    messagereset->stop();
}

void MainWindow::set_range_values(const QString& text) {
    for (const auto& range : InputLimits::targetRanges) {
        if (text != QString::fromUtf8(range.entryText))
            continue;
        gui->setTargetUnitLabel(
            QStringLiteral("Target Current <b>(%1)</b>").arg(QString::fromUtf8(range.unit)));
        gui->itargetspin->setDecimals(range.decimals);
        gui->itargetspin->setMinimum(range.minimum);
        gui->itargetspin->setMaximum(range.maximum);
        gui->itargetspin->setSingleStep(range.step);
        gui->itargetspin->setValue(range.value);
        return;
    }
}

void MainWindow::geometry_change() {
    const bool circular = gui->geombox->currentText() == QLatin1String(SettingsKeys::circular);
    gui->diamspin->setEnabled(circular);
    gui->lengthspin->setEnabled(!circular);
    gui->widthspin->setEnabled(!circular);
    for (QLabel* label : gui->sampleLabels())
        label->setEnabled(label->buddy()->isEnabled());
}

// Once laid out (before that the window has Qt's default size), on the
// available part of its own screen.
void MainWindow::centre() {
    const QScreen* own = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!own)
        return;
    presenters::WindowPlacement::centre(*this, own->availableGeometry());
}

void MainWindow::readWindowConfig() {
    QSettings settings;
    settings.beginGroup(windowGroup);
    const bool autoSave = settings.value(QStringLiteral("auto_save"), 1).toInt() != 0;
    (autoSave ? gui->autoyes : gui->autono)->setChecked(true);
    if (settings.value(QStringLiteral("maximised"), QStringLiteral("true")).toString() ==
        QLatin1String("true")) {
        // Centred first: the size it returns to when the user restores it,
        // and where it stays where the desktop cannot maximise it.
        centre();
        showMaximized();
    } else {
        centre();
        // The program writes all four values together; without them the
        // centred window is the best guess.
        if (settings.contains(QStringLiteral("pos")))
            move(settings.value(QStringLiteral("pos")).toPoint());
        if (settings.contains(QStringLiteral("geometry")))
            setGeometry(settings.value(QStringLiteral("geometry")).toRect());
        showNormal();
    }
    settings.endGroup();
    if (menu_bar_presenter->readMenuConfig())
        checkForUpdates();
}

void MainWindow::writeWindowConfig() {
    QSettings settings;
    settings.beginGroup(windowGroup);
    settings.setValue(QStringLiteral("maximised"),
                      isMaximized() ? QStringLiteral("true") : QStringLiteral("false"));
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("geometry"), geometry());
    settings.setValue(QStringLiteral("auto_save"), gui->autoyes->isChecked() ? 1 : 0);
    settings.endGroup();
    menu_bar_presenter->writeMenuConfig();
    writeRecordFields();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A run of the local API or the queue is stopped as the window's own is.
    if (!remoteMayClose()) {
        event->ignore();
        return;
    }
    // During a run the question comes first; a yes asks the run to stop and
    // the close comes back once it has ended (closeReady), with the run's
    // last messages and its automatic save handled.
    const bool now = measurement_presenter->mayClose([this] {
        return dialogs_->askYesNo(this, QStringLiteral("Close?"),
                                  QStringLiteral("Measurement is still running, close anyway?"));
    });
    if (!now) {
        event->ignore();
        return;
    }
    writeWindowConfig();
    menu_bar_presenter->closeChildWindows();
    event->accept();
}
