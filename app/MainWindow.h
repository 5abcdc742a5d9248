// SPDX-License-Identifier: MIT
#pragma once

#include "app/Dialogs.h"
#include "measurement/catalogue/RunDocumentBuilder.h"
#include "measurement/files/ProfileLoad.h"
#include "measurement/files/ProfileSettings.h"
#include "measurement/files/Table.h"
#include "measurement/uncertainty/RunUncertainty.h"

#include <QJsonObject>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
class MainLayout;
namespace views {
class MenuBar;
class MapView;
class UncertaintyBudgetDialog;
} // namespace views
namespace presenters {
class MenuBarPresenter;
class MapPresenter;
class MeasurementPresenter;
} // namespace presenters
namespace fpp::update {
class UpdateCheck;
struct Result;
} // namespace fpp::update
class SheetResistivity;
struct RunResult;
class RunProgress;
class QAction;
class CatalogueWriter;
class BackgroundSearch;
class HistoryView;
class QDockWidget;
class ShownResults;
class StoredRunPanel;
class StoredRun;
class StoreOutcome;
class RemoteStation;
class WindowRemote;
class RunQueue;
class QueuePanel;
struct RemoteControlSettings;
struct RunRequest;

// The application's only top-level window: the layout with every control,
// the menus, and the one measurement object of the whole run. Its handlers
// are split by concern over MainWindow_*.cpp.
//
// The measurement runs on a thread of its own; its signals arrive queued, in
// the order they were emitted, so the window stays responsive during every
// exchange with the instrument.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(std::unique_ptr<Dialogs> dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainLayout* gui = nullptr;
    SheetResistivity* sr = nullptr;
    views::MenuBar* menu_bar = nullptr;
    presenters::MenuBarPresenter* menu_bar_presenter = nullptr;
    // Measure, Cancel, what a run locks and a close during a run.
    presenters::MeasurementPresenter* measurement_presenter = nullptr;
    QTimer* messagereset = nullptr;
    // In the status bar: the run's progress and its elapsed and remaining time.
    RunProgress* progress = nullptr;
    // Measure (Ctrl+Return, Ctrl+Enter, F5) and Cancel (Escape, only during a run).
    QAction* measure_action = nullptr;
    QAction* cancel_action = nullptr;
    QStringList addresses; // found by the latest device search
    // Stores each run's record in the catalogue, off the window's thread.
    CatalogueWriter* records = nullptr;
    // File > History, made when first opened.
    HistoryView* history = nullptr;
    // The map window (File > Map...) and its run; null until first opened.
    views::MapView* map_view = nullptr;
    presenters::MapPresenter* map_presenter = nullptr;

    void centre();
    void writeWindowConfig();
    void readWindowConfig();

    // The controls' current values, as a profile holds them.
    ProfileSettings currentSettings() const;

    // The results shown, one quantity a line: name, mean, standard deviation,
    // unit, separated by tabs (Edit > Copy Results).
    QString resultsText() const;
    // The run on screen has been saved automatically (a later Save Results
    // writes a second copy).
    void markAutoSaved() { autoSavedThisRun_ = true; }
    // The title without the run's progress.
    QString baseTitle() const { return baseTitle_; }
    // A device search is under way.
    bool searching() const { return search_ != nullptr; }

public slots:
    void print_message(const QString& text, const QString& colour = QString());
    void print_warning(const QString& text);
    void messageTimeout();
    void set_range_values(const QString& text);
    void geometry_change();

    // Measurement control and results (MainWindow_Measurement.cpp)
    void start_measurement();
    void enable_fields(bool enable = true);
    void display_results(const QVector<double>& sheetResistances, double thickness);
    void clear_results();
    void plot_results(const QVector<double>& x, const QVector<double>& y, int index);
    void measurement_failed(const std::exception_ptr& error);
    void copy_results();
    void export_plots();
    // Save Results: after an automatic save of the same run, says that this
    // writes a second copy.
    void save_results();

    // Device search (MainWindow_Search.cpp): begins a search and returns;
    // its messages and findings arrive by signal, and searchFinished says
    // it has ended. Ignored during a run or while another search goes on.
    void connection(const QString& connectionType);

signals:
    // A device search has ended and its findings are in the address box.
    void searchFinished();
    // An update check has ended and its outcome is shown.
    void updateCheckFinished();

public slots:
    // Settings profiles (MainWindow_Profiles.cpp)
    void populate_settings(const QString& name);
    void load_box_settings(const QString& name);
    void load_dialog();
    bool load_settings(const QString& path);
    void get_settings_filename();
    void save_settings(const QString& name);
    void delete_settings(const QString& name);

    // Data files (MainWindow_Files.cpp)
    void choose_directory();
    void save_data(const Table& iv, const Table& results, const Table& settings);

    // Update check (MainWindow_Update.cpp): begins the check; its outcome
    // is shown when it arrives.
    void checkForUpdates();

    // Lab records (MainWindow_Records.cpp)
    void showHistory();
    // Shows a stored run's plots and results and opens the folder of its files.
    void openRun(const StoredRun& run);
    void editRecordsSettings();

    // Measurement options (MainWindow_Options.cpp): the dialog, opened without
    // a nested event loop; OK takes its options for the next run.
    void editMeasurementSettings();

public:
    // The options the next run takes (factor mode, reversal, temperature,
    // tolerances): set by the Measurement Settings dialog and by a profile.
    const MeasurementOptions& measurementOptions() const { return options_; }
    void setMeasurementOptions(const MeasurementOptions& options);
    // The catalogue setting as the user gave it; empty: the local catalogue.
    QString catalogueSetting() const;
    void setCatalogueSetting(const QString& url);
    // Where runs are stored and listed: the setting, else FPP_CATALOGUE,
    // else the local catalogue.
    QString labCatalogueUrl() const;
    // The station's own SQLite catalogue in the profile folder.
    static QString localCatalogueUrl();
    // The guided map (MainWindow_Map.cpp): shows the map window, building it
    // when first asked for.
    void show_map();

    // Remote control (MainWindow_Remote.cpp): the station the local API's
    // runs go to, the API's "http://ADDRESS:PORT" while the window serves
    // it (else empty), the settings dialog, and the setting put into
    // effect (false, with a warning, when the address cannot be served).
    RemoteStation& remoteStation() const;
    QString remoteOrigin() const;
    void editRemoteControl();
    bool applyRemoteControl(const RemoteControlSettings& settings);
    // The run queue (MainWindow_Queue.cpp), shown by File > Queue; the
    // panel is null until first shown. Adding the current settings queues a
    // run of what Measure would start, with the sample, operator and notes.
    RunQueue& runQueue() const;
    QueuePanel* queuePanel() const;
    void show_queue();
    void addCurrentSettingsToQueue();
    // A map of the current sample and settings with this plan, its probe
    // placed by the stage command (kept as the station's own).
    void addMapToQueue(const QString& plan, const QString& stageCommand);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initUI();
    void connectSignals();
    void connectHelp();
    void connectRunDisplay();
    void setupShortcuts();
    void beginRunDisplay();
    void endRunDisplay();
    void showUpdateResult(const fpp::update::Result& result);
    void showResultStatistics(const QVector<double>& sheetResistances, double thickness);
    void loadLastUsedAtStart();
    void showLoadedSettings(const ProfileLoad& load);
    void initRecords();
    void initOptions();
    // At Measure: the start of the run's record.
    void beginRecord();
    void recordRun(const RunResult& result);
    void recordStored(const StoreOutcome& outcome);
    void readRecordFields();
    void writeRecordFields() const;
    // Starts a run with the controls' settings: siteFactor > 0 measures a
    // map site with that geometric factor, its files saved under siteName.
    // The warning that kept it from starting, or nothing when it started.
    std::optional<QString> startRun(double siteFactor = 0, const QString& siteName = QString());
    // The sample name the data files of the run on screen are saved under.
    QString savedSampleName() const;
    void buildMap();
    void newMap();
    void resumeMap();
    void measureSite(int index, double geometricFactor);
    void siteRunFinished(const RunResult& result);

    std::unique_ptr<Dialogs> dialogs_;
    QString baseTitle_;
    // The run on screen was saved automatically at its end.
    bool autoSavedThisRun_ = false;
    // The sheet resistances (Ω/square) and thickness (m) of the results shown.
    QVector<double> shownSheetResistances_;
    double shownThickness_ = 0;
    // The device search under way (MainWindow_Search.cpp), what follows it
    // (a profile's "loaded" line), and whether the window's building began it.
    // beginSearch: false when no search was begun (then() has run already).
    bool beginSearch(const QString& connectionType, std::function<void()> then);
    void takeSearchNews();
    std::unique_ptr<BackgroundSearch> search_;
    std::function<void()> afterSearch_;
    bool startupSearch_ = false;
    // The update check, made when first asked for.
    fpp::update::UpdateCheck* updateCheck_ = nullptr;
    // The constructor is running.
    bool building_ = false;
    // The record of the run under way: begun at Measure, its files added
    // when the automatic save has written them, completed at its end.
    RunContext runContext_;
    // The document last saved beside a run's files.
    std::optional<RunDocument> savedDocument_;
    // A stored run shown in the window's place (MainWindow_Records.cpp): the
    // panel beside it, and what the window showed before, put back by
    // leaveStoredRun().
    void showStoredRunPanel(const RunDocument& d);
    void leaveStoredRun(bool restore);
    QDockWidget* storedRunDock_ = nullptr;
    StoredRunPanel* storedRunPanel_ = nullptr;
    // Shared: destroyed where ShownResults is only declared.
    std::shared_ptr<ShownResults> liveResults_;
    QVector<double> liveSheetResistances_;
    double liveThickness_ = 0;
    // The map site being measured, and the sample name its files take.
    std::optional<int> mapSite_;
    QString siteSampleName_;
    MeasurementOptions options_;

    // The uncertainty of the result on screen (MainWindow_Uncertainty.cpp):
    // "± U (k = 2)" beside each spread line, its budget in a pop-up; the
    // instrument accuracy, kept per serial number in the profile folder.
    void initUncertainty();
    void showUncertainty(const RunResult& result);
    void clearUncertainty();
    void showBudget(int quantity);
    void editInstrumentAccuracy();
    std::optional<InstrumentAccuracy> accuracyFor(const RunResult& result) const;
    std::optional<RunUncertainty> shownUncertainty_;
    // The serial number of the instrument of the last run, as the records write it.
    QString lastSerial_;
    views::UncertaintyBudgetDialog* budgetDialog_ = nullptr;
    QAction* accuracyAction_ = nullptr;

    // The runs the window does not start itself (MainWindow_Remote.cpp):
    // why the window's instrument is taken, why Measure must wait for the
    // station, a close during the station's run, and its display.
    void initRemote();
    std::optional<QString> localBusy() const;
    std::optional<QString> remoteBusy() const;
    bool stopLocalForApi();
    bool remoteMayClose();
    void remoteRunStarted(const QString& id, const RunRequest& request);
    void showRemoteEvent(const QJsonObject& event);
    void remoteRunEnded(const QString& id);
    void initQueue();
    void askMapForQueue();
    // What Measure would start, as a run of the station.
    RunRequest currentRunRequest();
    // Queues the request as a run, or as a map when it has one.
    void addToQueue(const RunRequest& request);
    // Shared: destroyed where WindowRemote is only declared. Last, so that
    // it goes first: the station's run ends before the window's parts.
    std::shared_ptr<WindowRemote> remote_;
};
