// SPDX-License-Identifier: MIT
#include "views/map/SampleMapPlot.h"

#include "gui/TeskorWidgets/SiAxisTicker.h"
#include "views/map/MapText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace views {

namespace {

struct SiteLook {
    MapSession::SiteState state;
    QCPScatterStyle::ScatterShape shape;
    QColor colour;
    double size;
    double penWidth;
};

// Measured sites filled, pending ones open, the others crossed out.
const SiteLook siteLooks[] = {
    {MapSession::SiteState::Pending, QCPScatterStyle::ssCircle, QColor(0x26, 0x32, 0x38), 9, 1.5},
    {MapSession::SiteState::Measured, QCPScatterStyle::ssDisc, QColor(0x21, 0x21, 0x21), 8, 1},
    {MapSession::SiteState::Skipped, QCPScatterStyle::ssCross, QColor(0x21, 0x21, 0x21), 12, 2.5},
    {MapSession::SiteState::Failed, QCPScatterStyle::ssCross, QColor(0xd5, 0x00, 0x00), 12, 2.5},
};

constexpr int outlinePoints = 361;
// Room round the sample, as a share of its half size.
constexpr double border = 0.12;

} // namespace

SampleMapPlot::SampleMapPlot(QWidget* parent) : QCustomPlot(parent) {
    setObjectName(QStringLiteral("sampleMapPlot"));
    xAxis->setLabel(tr("x (mm)"));
    yAxis->setLabel(tr("y (mm)"));
    setMinimumSize(320, 280);

    // Under the markers: the colour map, then the site labels.
    addLayer(QStringLiteral("colorMap"), layer(QStringLiteral("main")), limBelow);
    addLayer(QStringLiteral("siteLabels"), layer(QStringLiteral("main")), limBelow);
    colorMap_ = new QCPColorMap(xAxis, yAxis);
    colorMap_->setLayer(QStringLiteral("colorMap"));
    colorMap_->setInterpolate(true);
    colorMap_->setTightBoundary(false);
    colorScale_ = new QCPColorScale(this);
    plotLayout()->addElement(0, 1, colorScale_);
    colorScale_->setType(QCPAxis::atRight);
    colorScale_->axis()->setLabel(tr("Sheet resistance (%1)").arg(MapText::ohmsPerSquare()));
    colorScale_->axis()->setTicker(QSharedPointer<SiAxisTicker>::create());
    colorMap_->setColorScale(colorScale_);
    // After joining the scale, which hands the map its own gradient.
    QCPColorGradient gradient(QCPColorGradient::gpJet);
    gradient.setNanHandling(QCPColorGradient::nhTransparent);
    colorMap_->setGradient(gradient);
    auto* margins = new QCPMarginGroup(this);
    axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
    colorScale_->setMarginGroup(QCP::msBottom | QCP::msTop, margins);

    outline_ = new QCPCurve(xAxis, yAxis);
    outline_->setPen(QPen(QColor(0x21, 0x21, 0x21), 2));
    for (const SiteLook& look : siteLooks) {
        QCPGraph* g = addGraph();
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(
            QCPScatterStyle(look.shape, QPen(look.colour, look.penWidth), Qt::white, look.size));
        siteGraphs_.emplace_back(look.state, g);
    }
    highlight_ = addGraph();
    highlight_->setLineStyle(QCPGraph::lsNone);
    highlight_->setScatterStyle(QCPScatterStyle(
        QCPScatterStyle::ssCircle, QPen(QColor(0xff, 0x8f, 0x00), 3), Qt::NoBrush, 22));
    clearMap();
}

QCPGraph* SampleMapPlot::sites(MapSession::SiteState state) const {
    for (const auto& [s, g] : siteGraphs_)
        if (s == state)
            return g;
    return nullptr;
}

void SampleMapPlot::clearMap() {
    outline_->data()->clear();
    for (const auto& entry : siteGraphs_)
        entry.second->data()->clear();
    highlight_->data()->clear();
    clearItems();
    grid_ = {};
    colorMap_->data()->clear();
    colorMap_->setVisible(false);
    colorScale_->setVisible(false);
    fitAxes();
    replot();
}

void SampleMapPlot::display(const MapSession& session, std::optional<int> highlighted) {
    clearItems();
    drawOutline(session.shape());
    drawColorMap(session);
    drawSites(session, highlighted);
    fitAxes();
    replot();
}

void SampleMapPlot::drawOutline(const SampleShape& shape) {
    QVector<double> t, x, y;
    if (shape.kind == SampleShape::Kind::Disc) {
        const double r = shape.diameter / 2;
        for (int i = 0; i < outlinePoints; ++i) {
            const double a = 2 * std::numbers::pi * i / (outlinePoints - 1);
            t << i;
            x << r * std::cos(a);
            y << r * std::sin(a);
        }
        halfX_ = halfY_ = r;
    } else {
        halfX_ = shape.length / 2;
        halfY_ = shape.width / 2;
        const double cx[] = {-halfX_, halfX_, halfX_, -halfX_, -halfX_};
        const double cy[] = {-halfY_, -halfY_, halfY_, halfY_, -halfY_};
        for (int i = 0; i < 5; ++i) {
            t << i;
            x << cx[i];
            y << cy[i];
        }
    }
    outline_->setData(t, x, y, true);
}

void SampleMapPlot::drawSites(const MapSession& session, std::optional<int> highlighted) {
    for (const auto& entry : siteGraphs_)
        entry.second->data()->clear();
    highlight_->data()->clear();
    const auto& results = session.sites();
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto& r = results[i];
        if (QCPGraph* g = sites(r.state))
            g->addData(r.site.x, r.site.y);
        // Up and to the right of the marker, on a light patch that keeps it
        // legible over the colour map.
        auto* label = new QCPItemText(this);
        label->position->setCoords(r.site.x, r.site.y);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        label->setPadding(QMargins(7, 0, 2, 5));
        label->setBrush(QColor(255, 255, 255, 170));
        label->setText(r.site.label);
        label->setClipToAxisRect(false);
        label->setLayer(QStringLiteral("siteLabels"));
    }
    if (highlighted && *highlighted >= 0 && std::size_t(*highlighted) < results.size())
        highlight_->addData(results[std::size_t(*highlighted)].site.x,
                            results[std::size_t(*highlighted)].site.y);
}

void SampleMapPlot::drawColorMap(const MapSession& session) {
    std::vector<MapSample> samples;
    for (const auto& r : session.sites())
        if (r.state == MapSession::SiteState::Measured && std::isfinite(r.sheetResistance))
            samples.push_back({r.site.x, r.site.y, r.sheetResistance});
    colorMap_->data()->clear();
    grid_ = {};
    const bool any = !samples.empty();
    colorMap_->setVisible(any);
    colorScale_->setVisible(any);
    if (!any)
        return;
    grid_ = MapInterpolation::grid(session.shape(), samples, cellsAcross);
    QCPColorMapData* data = colorMap_->data();
    data->setSize(grid_.columns, grid_.rows);
    data->setRange(QCPRange(grid_.xMin, grid_.xMax), QCPRange(grid_.yMin, grid_.yMax));
    for (int r = 0; r < grid_.rows; ++r)
        for (int c = 0; c < grid_.columns; ++c)
            data->setCell(c, r, grid_.at(c, r));
    const auto [lo, hi] = std::minmax_element(
        samples.begin(), samples.end(),
        [](const MapSample& a, const MapSample& b) { return a.value < b.value; });
    double low = lo->value;
    double high = hi->value;
    if (!(high > low)) {
        const double pad = std::max(std::fabs(low) * 1e-3, 1e-12);
        low -= pad;
        high += pad;
    }
    colorMap_->setDataRange(QCPRange(low, high));
}

void SampleMapPlot::fitAxes() {
    updateLayout();
    const double w = std::max(1, axisRect()->width());
    const double h = std::max(1, axisRect()->height());
    const double spanX = 2 * halfX_ * (1 + border);
    const double spanY = 2 * halfY_ * (1 + border);
    const double mmPerPixel = std::max(spanX / w, spanY / h);
    xAxis->setRange(-mmPerPixel * w / 2, mmPerPixel * w / 2);
    yAxis->setRange(-mmPerPixel * h / 2, mmPerPixel * h / 2);
}

void SampleMapPlot::resizeEvent(QResizeEvent* event) {
    QCustomPlot::resizeEvent(event);
    fitAxes();
    replot(rpQueuedReplot);
}

} // namespace views
