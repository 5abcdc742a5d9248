// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace views {

class MapSiteTable;
class SampleMapPlot;
class UniformityTable;

// The map of a multi-site measurement: "Place the probe at site k of N
// (x = ... mm, y = ... mm)" over the sample with its sites and, as sites are
// measured, the interpolated colour map; beside it the site table and the
// uniformity figures. Its buttons ask for what the user wants (the presenter
// decides); Export writes the shown map as PNG/PDF or its sites as CSV.
class MapView : public QWidget {
    Q_OBJECT

public:
    enum class Button { NewMap, Measure, Redo, Skip, Resume, Export };

    explicit MapView(QWidget* parent = nullptr);

    // The map as it stands; measuring: a site is being measured (the
    // buttons that change the map wait).
    void display(const MapSession& session, bool measuring);
    void clearMap();
    // A line under the instruction (a warning); it stays until replaced.
    void showMessage(const QString& text);
    // The end of the map; cleared when a site is pending again (redo).
    void showCompletion(const QString& text);
    // The probe spacing that New map... makes the plan for (mm).
    void setProbeSpacing(double spacing) { spacing_ = spacing; }

    // By the file's suffix: .png, .pdf (the map) or .csv (the sites).
    bool exportTo(const QString& path, QString& error) const;

    SampleMapPlot* plot() const { return plot_; }
    MapSiteTable* siteTable() const { return table_; }
    UniformityTable* uniformityTable() const { return uniformity_; }
    QString instruction() const;
    QString message() const;
    QPushButton* button(Button which) const;

signals:
    void measureRequested();
    void redoRequested(int site);
    void skipRequested(int site);
    void resumeRequested(const QString& path);
    // From New map...: the plan the user made and the file to keep it in.
    void newMapChosen(const MapSession& session, const QString& path);

private:
    void buildButtons();
    void updateButtons();
    std::optional<int> redoTarget() const;
    std::optional<int> skipTarget() const;
    void chooseNewMap();
    void chooseResume();
    void chooseExport();

    std::optional<MapSession> shown_;
    bool measuring_ = false;
    bool completionShown_ = false;
    double spacing_ = 1.27;
    QLabel* instruction_;
    QLabel* message_;
    SampleMapPlot* plot_;
    MapSiteTable* table_;
    UniformityTable* uniformity_;
    std::vector<std::pair<Button, QPushButton*>> buttons_;
};

} // namespace views
