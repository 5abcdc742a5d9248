// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"
#include "views/map/MapClock.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class RunProgress;

namespace views {

class MapSiteTable;
class SampleMapPlot;
class UniformityTable;

// The map of a multi-site measurement: "Place the probe at site k of N
// (x = ... mm, y = ... mm)" over the sample with its sites and, as sites are
// measured, the interpolated colour map; beside it the site table and the
// uniformity figures; under them the site's progress (ramp, repeats) and the
// map's (site k of N, elapsed and remaining) with Stop. Its buttons ask for
// what the user wants (the presenter decides); Export writes a report of the
// map as PNG/PDF or its sites as CSV.
class MapView : public QWidget {
    Q_OBJECT

public:
    enum class Button { NewMap, Measure, Stop, Redo, Skip, Resume, Export };
    // Asks a yes/no question; true for yes.
    using Confirm = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

    explicit MapView(QWidget* parent = nullptr);

    // The map as it stands; measuringSite: the site being measured (the
    // buttons that change the map wait, Stop stops it).
    void display(const MapSession& session, std::optional<int> measuringSite = std::nullopt);
    void display(const MapSession&, bool) = delete;
    // Another map is shown from now on: no site selected, no message kept,
    // its clock from zero; the sample and the map's name head its report.
    void beginMap(const QString& sample, const QString& mapName);
    void clearMap();
    // A line under the instruction (a warning); it stays until replaced.
    void showMessage(const QString& text);
    // The end of the map; cleared when a site is measured again.
    void showCompletion(const QString& text);
    // The probe spacing that New map... makes the plan for (mm).
    void setProbeSpacing(double spacing) { spacing_ = spacing; }
    // The maps Resume... offers first, the latest first.
    void setRecentMaps(const QStringList& paths);
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

    // By the file's suffix: .png, .pdf (the report) or .csv (the sites).
    bool exportTo(const QString& path, QString& error) const;

    SampleMapPlot* plot() const { return plot_; }
    MapSiteTable* siteTable() const { return table_; }
    UniformityTable* uniformityTable() const { return uniformity_; }
    // The run of the site being measured, fed by whoever runs it.
    RunProgress* siteProgress() const { return siteProgress_; }
    QString instruction() const;
    QString message() const;
    // "Site k of N", with the map's elapsed and remaining time.
    QString progressText() const;
    QPushButton* button(Button which) const;
    QMenu* resumeMenu() const { return resumeMenu_; }
    // Resume... > "Open a Map File...".
    QAction* openMapAction() const { return openMap_; }

    static const QString mapFilter;

signals:
    void measureRequested();
    void stopRequested();
    void redoRequested(int site);
    void skipRequested(int site);
    void resumeRequested(const QString& path);
    // From New map...: the plan the user made and the file to keep it in.
    void newMapChosen(const MapSession& session, const QString& path);

private:
    void buildButtons();
    void buildProgress();
    void updateButtons();
    void updateInstruction(const MapSession& session);
    void updateProgress();
    void followMeasuring(std::optional<int> site);
    std::optional<int> redoTarget() const;
    std::optional<int> skipTarget() const;
    void askRedo();
    void stop();
    void chooseNewMap();
    void chooseResume();
    void chooseExport();
    QPixmap mapPicture() const;
    double now() const;

    std::optional<MapSession> shown_;
    std::optional<int> measuring_;
    bool stopping_ = false;
    bool completionShown_ = false;
    double spacing_ = 1.27;
    QString sample_;
    QString mapName_;
    Confirm confirm_;
    MapClock clock_;
    QElapsedTimer steady_;
    QLabel* instruction_;
    QLabel* message_;
    SampleMapPlot* plot_;
    MapSiteTable* table_;
    UniformityTable* uniformity_;
    RunProgress* siteProgress_;
    QLabel* progressText_;
    QTimer* tick_;
    QMenu* resumeMenu_;
    QAction* openMap_;
    std::vector<std::pair<Button, QPushButton*>> buttons_;
};

} // namespace views
