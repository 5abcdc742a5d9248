// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"
#include "views/map/MapInterpolation.h"

#include <optional>
#include <qcustomplot.h>

namespace views {

// The sample seen from above, in millimetres at equal scale on both axes: its
// outline, every site as a marker with its label (by state), the next site
// ringed, and once sites are measured the sheet resistance interpolated over
// the sample as a colour map (transparent outside the outline) with its
// colour scale in ohms per square.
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
    // The ring round the next site (no data when there is none).
    QCPGraph* highlight() const { return highlight_; }
    QCPCurve* outline() const { return outline_; }
    // Markers of the sites in one state.
    QCPGraph* sites(MapSession::SiteState state) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawOutline(const SampleShape& shape);
    void drawSites(const MapSession& session, std::optional<int> highlighted);
    void drawColorMap(const MapSession& session);
    void fitAxes();

    QCPCurve* outline_;
    std::vector<std::pair<MapSession::SiteState, QCPGraph*>> siteGraphs_;
    QCPGraph* highlight_;
    QCPColorMap* colorMap_;
    QCPColorScale* colorScale_;
    MapGrid grid_;
    double halfX_ = 50;
    double halfY_ = 50;
};

} // namespace views
