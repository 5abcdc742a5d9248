// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"
#include "views/map/MapGridBuilder.h"
#include "views/map/MapInterpolation.h"

#include <optional>
#include <qcustomplot.h>

namespace views {

// The sample seen from above, in millimetres at equal scale on both axes: its
// outline, every site as a marker (by state), the next site ringed, and once
// sites are measured the sheet resistance interpolated between them as a
// colour map (viridis; empty outside what the measured sites enclose) with
// its scale in ohms per square, labelled at both ends. Site labels are small
// and only where they cover neither another label nor another site.
//
// The colour map's grid is computed off the window's thread: display()
// returns at once and the colour map follows when its grid is ready.
class SampleMapPlot : public QCustomPlot {
    Q_OBJECT

public:
    // Cell centres along the longer side of the sample.
    static constexpr int cellsAcross = 201;

    explicit SampleMapPlot(QWidget* parent = nullptr);

    void display(const MapSession& session, std::optional<int> highlighted);
    void clearMap();

    QCPColorMap* colorMap() const { return colorMap_; }
    QCPColorScale* colorScale() const { return colorScale_; }
    // The grid the colour map shows (empty before a site is measured).
    const MapGrid& grid() const { return grid_; }
    // A grid asked for has not arrived yet.
    bool gridPending() const { return builder_->busy(); }
    // The ring round the next site (no data when there is none).
    QCPGraph* highlight() const { return highlight_; }
    QCPCurve* outline() const { return outline_; }
    // Markers of the sites in one state.
    QCPGraph* sites(MapSession::SiteState state) const;
    // The labels drawn, and the layer they are drawn on.
    QStringList labels() const;
    QCPLayer* labelLayer() const;

signals:
    // The colour map shows the grid of the latest display.
    void colourMapReady();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawOutline(const SampleShape& shape);
    void drawSites(const MapSession& session, std::optional<int> highlighted);
    void requestColorMap(const MapSession& session);
    void showGrid(const MapGridBuilder::Result& result);
    void placeLabels();
    void fitAxes();

    QCPCurve* outline_;
    std::vector<std::pair<MapSession::SiteState, QCPGraph*>> siteGraphs_;
    QCPGraph* highlight_;
    QCPColorMap* colorMap_;
    QCPColorScale* colorScale_;
    MapGridBuilder* builder_;
    MapGrid grid_;
    struct Label {
        double x, y;
        QString text;
    };
    std::vector<Label> siteLabels_;
    std::vector<QCPItemText*> labelItems_;
    double halfX_ = 50;
    double halfY_ = 50;
};

} // namespace views
