// SPDX-License-Identifier: MIT
#include "views/map/SampleMapPlot.h"

#include "views/map/ColourScaleTicker.h"
#include "views/map/MapPalette.h"
#include "views/map/MapText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace views {

namespace {

// Draws the sample's outline, its sites by state, a ring round the highlighted site and, below
// them, the colour map with the site labels. display() draws outline and sites at once and sends
// the measured values to the grid builder; the grid comes back through showGrid(), which fills the
// colour map. Both paths, like a resize, first fit the axes and then place the labels, because the
// labels are laid out in pixels and depend on the axis ranges. halfX_ and halfY_, set with the
// outline, carry the sample's size to those two steps.
struct SiteLook {
    MapSession::SiteState state;
    QCPScatterStyle::ScatterShape shape;
    QColor colour;
    double size;
    double penWidth;
};

// Measured sites filled, pending ones open (white inside, so they stand out
// on the colour map as not measured), the others crossed out.
const SiteLook siteLooks[] = {
    {MapSession::SiteState::Pending, QCPScatterStyle::ssCircle, QColor(0x26, 0x32, 0x38), 9, 1.5},
    {MapSession::SiteState::Measured, QCPScatterStyle::ssDisc, QColor(0x21, 0x21, 0x21), 6, 1},
    {MapSession::SiteState::Skipped, QCPScatterStyle::ssCross, QColor(0x21, 0x21, 0x21), 10, 2.5},
    {MapSession::SiteState::Failed, QCPScatterStyle::ssCross, QColor(0xd5, 0x00, 0x00), 10, 2.5},
};

// One point per degree from 0 to 360: the last falls on the first and closes the circle.
constexpr int outlinePoints = 361;
// Room round the sample, as a share of its half size.
constexpr double border = 0.12;
// Half the side of the square a site's marker takes, in pixels.
constexpr int markerHalf = 6;
// Labels take at most this share of the sample's area on screen (their
// glyphs about half of it); a dense map on a small plot labels some sites,
// the site table names them all.
constexpr double labelBudget = 0.14;

// Dark text on the palette's light end, white on its dark end.
QColor labelColour(const QColor& under) {
    // Perceived brightness from 0 to 1, with the Rec. 709 weights: pure green gives 0.7152 and
    // gets dark text, pure blue 0.0722 and gets white.
    const double luma = 0.2126 * under.redF() + 0.7152 * under.greenF() + 0.0722 * under.blueF();
    return luma > 0.35 ? QColor(0x21, 0x21, 0x21) : Qt::white;
}

// Rectangles in buckets of a fixed pixel size: which placed rectangle a new
// one would overlap, without looking at every one.
class RectIndex {
public:
    // A rectangle is filed under each bucket it touches. Its index is the order of adding, which
    // is what `except` in hits() refers to.
    void add(const QRect& r) {
        const int i = int(rects_.size());
        rects_.push_back(r);
        forCells(r, [&](long long key) { cells_[key].push_back(i); });
    }
    // Overlaps a rectangle other than `except`.
    bool hits(const QRect& r, int except = -1) const {
        // Two rectangles that overlap share a pixel and so a bucket, which makes it enough to look
        // in the buckets of r. A neighbour met in several buckets is tested again, without
        // changing the result.
        bool hit = false;
        forCells(r, [&](long long key) {
            const auto it = cells_.find(key);
            if (it == cells_.end())
                return;
            for (int i : it->second)
                hit = hit || (i != except && rects_[std::size_t(i)].intersects(r));
        });
        return hit;
    }

private:
    static constexpr int cell = 32;
    // Calls f with the key of each bucket that r touches. Pixels 26 to 38 with buckets of 32 give
    // columns 0 and 1. The key holds cx in its upper 32 bits and cy in its lower; the unsigned
    // cast keeps a negative cy from spilling into the upper half.
    template <typename F> static void forCells(const QRect& r, F&& f) {
        for (int cx = r.left() / cell; cx <= r.right() / cell; ++cx)
            for (int cy = r.top() / cell; cy <= r.bottom() / cell; ++cy)
                f((static_cast<long long>(cx) << 32) ^ static_cast<unsigned>(cy));
    }
    std::vector<QRect> rects_;
    std::unordered_map<long long, std::vector<int>> cells_;
};

} // namespace

SampleMapPlot::SampleMapPlot(QWidget* parent)
    : QCustomPlot(parent), builder_(new MapGridBuilder(this)) {
    setObjectName(QStringLiteral("sampleMapPlot"));
    setAccessibleName(tr("Sheet resistance map"));
    xAxis->setLabel(tr("x (mm)"));
    yAxis->setLabel(tr("y (mm)"));
    setMinimumSize(320, 280);

    // Under the markers: the colour map, then the site labels.
    addLayer(QStringLiteral("colorMap"), layer(QStringLiteral("main")), limBelow);
    // Inserted directly below "main" as well, and therefore above "colorMap": the order of these
    // two calls puts the labels over the colours.
    addLayer(QStringLiteral("siteLabels"), layer(QStringLiteral("main")), limBelow);
    colorMap_ = new QCPColorMap(xAxis, yAxis);
    colorMap_->setLayer(QStringLiteral("colorMap"));
    colorMap_->setInterpolate(true);
    // The range set in showGrid() runs through the centres of the outermost cells; they are drawn
    // whole, half a cell beyond it.
    colorMap_->setTightBoundary(false);
    colorScale_ = new QCPColorScale(this);
    plotLayout()->addElement(0, 1, colorScale_);
    colorScale_->setType(QCPAxis::atRight);
    colorScale_->axis()->setLabel(tr("Sheet resistance (%1)").arg(MapText::ohmsPerSquare()));
    colorScale_->axis()->setTicker(QSharedPointer<ColourScaleTicker>::create());
    colorMap_->setColorScale(colorScale_);
    // After joining the scale, which hands the map its own gradient.
    colorMap_->setGradient(MapPalette::viridis());
    // Shared top and bottom margins keep the colour scale exactly as high as the plot beside it.
    auto* margins = new QCPMarginGroup(this);
    axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
    colorScale_->setMarginGroup(QCP::msBottom | QCP::msTop, margins);

    outline_ = new QCPCurve(xAxis, yAxis);
    outline_->setPen(QPen(QColor(0x21, 0x21, 0x21), 2));
    // A graph has a single scatter style, so each state gets a graph of its own, found again
    // through sites().
    for (const SiteLook& look : siteLooks) {
        QCPGraph* g = addGraph();
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(
            QCPScatterStyle(look.shape, QPen(look.colour, look.penWidth), Qt::white, look.size));
        siteGraphs_.emplace_back(look.state, g);
    }
    // Added after the site graphs and so drawn over them; without a brush the ring leaves the
    // marker inside visible.
    highlight_ = addGraph();
    highlight_->setLineStyle(QCPGraph::lsNone);
    highlight_->setScatterStyle(QCPScatterStyle(
        QCPScatterStyle::ssCircle, QPen(QColor(0xff, 0x8f, 0x00), 3), Qt::NoBrush, 22));
    connect(builder_, &MapGridBuilder::ready, this, &SampleMapPlot::showGrid);
    clearMap();
}

QCPGraph* SampleMapPlot::sites(MapSession::SiteState state) const {
    for (const auto& [s, g] : siteGraphs_)
        if (s == state)
            return g;
    return nullptr;
}

QCPLayer* SampleMapPlot::labelLayer() const {
    return layer(QStringLiteral("siteLabels"));
}

QStringList SampleMapPlot::labels() const {
    QStringList texts;
    for (const QCPItemText* item : labelItems_)
        texts << item->text();
    return texts;
}

// The site labels are emptied before placeLabels(), which then just removes the old items. The
// sample's half sizes are kept, so the axes still have a span to fit.
void SampleMapPlot::clearMap() {
    outline_->data()->clear();
    for (const auto& entry : siteGraphs_)
        entry.second->data()->clear();
    highlight_->data()->clear();
    siteLabels_.clear();
    placeLabels();
    // A grid still on its way is of the map that went.
    builder_->request({});
    grid_ = {};
    colorMap_->data()->clear();
    colorMap_->setVisible(false);
    colorScale_->setVisible(false);
    fitAxes();
    replot();
}

void SampleMapPlot::display(const MapSession& session, std::optional<int> highlighted) {
    // The order matters: the outline sets the half sizes that fitAxes() needs, drawSites() fills
    // the list that placeLabels() reads, and the labels need the final axis ranges.
    drawOutline(session.shape());
    requestColorMap(session);
    drawSites(session, highlighted);
    fitAxes();
    placeLabels();
    replot();
}

void SampleMapPlot::drawOutline(const SampleShape& shape) {
    QVector<double> t, x, y;
    if (shape.kind == SampleShape::Kind::Disc) {
        const double r = shape.diameter / 2;
        for (int i = 0; i < outlinePoints; ++i) {
            const double a = 2 * std::numbers::pi * i / (outlinePoints - 1);
            // The curve is ordered by this parameter, not by x. It rises with each point, which is
            // why setData() below may be told that the data are sorted.
            t << i;
            x << r * std::cos(a);
            y << r * std::sin(a);
        }
        halfX_ = halfY_ = r;
    } else {
        halfX_ = shape.length / 2;
        halfY_ = shape.width / 2;
        // Four corners round the origin, with the first repeated to close the rectangle.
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
    siteLabels_.clear();
    const auto& results = session.sites();
    siteLabels_.reserve(results.size());
    for (const auto& r : results) {
        if (QCPGraph* g = sites(r.state))
            g->addData(r.site.x, r.site.y);
        // One entry per site in the session's order, so an index means the same site here and in
        // results.
        siteLabels_.push_back({r.site.x, r.site.y, r.site.label});
    }
    // An index outside the session draws no ring.
    if (highlighted && *highlighted >= 0 && std::size_t(*highlighted) < results.size())
        highlight_->addData(results[std::size_t(*highlighted)].site.x,
                            results[std::size_t(*highlighted)].site.y);
}

// Each label beside its marker where it covers no other label and no other
// site: up and to the right, else to another corner; none where no corner
// is free or the labels' share of the sample is used up (a dense map keeps
// its markers and colours in view). No patch behind the text: its colour
// follows the colour map under it.
void SampleMapPlot::placeLabels() {
    // removeItem() deletes the item, so the pointers are dropped right after the loop.
    for (QCPItemText* item : labelItems_)
        removeItem(item);
    labelItems_.clear();
    if (siteLabels_.empty())
        return;
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 0.75);
    const QFontMetrics metrics(font);
    const QRect area = axisRect()->rect();
    RectIndex markers;
    std::vector<QPoint> centres;
    centres.reserve(siteLabels_.size());
    // The markers are entered before the first label is placed, so a label also keeps clear of
    // sites later in the list.
    for (const Label& l : siteLabels_) {
        const QPoint p(int(std::lround(xAxis->coordToPixel(l.x))),
                       int(std::lround(yAxis->coordToPixel(l.y))));
        centres.push_back(p);
        markers.add(
            QRect(p.x() - markerHalf, p.y() - markerHalf, 2 * markerHalf + 1, 2 * markerHalf + 1));
    }
    RectIndex placed;
    const double pxPerMm = area.width() / std::max(xAxis->range().size(), 1e-9);
    // The sample's bounding rectangle in square pixels times the share, for a disc too. Half sizes
    // of 50 mm at 4 pixels per mm give 400 x 400 pixels, of which the labels may take 22400.
    const double budget = labelBudget * 4 * halfX_ * halfY_ * pxPerMm * pxPerMm;
    double used = 0;
    const QColor dark(0x21, 0x21, 0x21);
    // Earlier sites have first claim on the budget. It is checked before a label is placed, so the
    // last one may go a little over it.
    for (std::size_t i = 0; i < siteLabels_.size() && used < budget; ++i) {
        const QPoint p = centres[i];
        // The 2 extra pixels are the padding of 1 on either side set below.
        const QSize size(metrics.horizontalAdvance(siteLabels_[i].text) + 2, metrics.height());
        // In order of preference: above right, above left, below right, below left. For a site at
        // (100, 100) the marker takes 94 to 106, and the first label starts at x = 105 and ends at
        // y = 94. This slight overlap is why the site's own marker is excepted in the test below.
        const QPoint corners[] = {
            {p.x() + markerHalf - 1, p.y() - markerHalf - size.height() + 1},
            {p.x() - markerHalf - size.width() + 1, p.y() - markerHalf - size.height() + 1},
            {p.x() + markerHalf - 1, p.y() + markerHalf},
            {p.x() - markerHalf - size.width() + 1, p.y() + markerHalf},
        };
        for (const QPoint& corner : corners) {
            const QRect r(corner, size);
            if (!area.contains(r) || placed.hits(r) || markers.hits(r, int(i)))
                continue;
            placed.add(r);
            used += r.width() * r.height();
            QColor colour = dark;
            if (colorMap_->visible()) {
                const double v = colorMap_->data()->data(xAxis->pixelToCoord(r.center().x()),
                                                         yAxis->pixelToCoord(r.center().y()));
                // Where the map has no finite value under the label's centre, the text stays dark.
                if (std::isfinite(v))
                    colour = labelColour(colorMap_->gradient().color(v, colorMap_->dataRange()));
            }
            auto* label = new QCPItemText(this);
            label->setLayer(labelLayer());
            label->setFont(font);
            label->setColor(colour);
            label->setPadding(QMargins(1, 0, 1, 0));
            label->setPen(Qt::NoPen);
            label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Fixed in pixels, so the label does not move with the axes; whatever changes them has
            // to call placeLabels() again.
            label->position->setType(QCPItemPosition::ptAbsolute);
            label->position->setCoords(r.left(), r.top());
            label->setText(siteLabels_[i].text);
            labelItems_.push_back(label);
            // The first free corner is taken; a site that finds none goes without a label.
            break;
        }
    }
}

void SampleMapPlot::requestColorMap(const MapSession& session) {
    MapGridBuilder::Request request{session.shape(), {}, cellsAcross};
    for (const auto& r : session.sites())
        if (r.state == MapSession::SiteState::Measured && std::isfinite(r.sheetResistance))
            request.samples.push_back({r.site.x, r.site.y, r.sheetResistance});
    // With nothing to interpolate, the map and its scale are hidden at once, and the empty request
    // takes the place of an earlier one.
    if (request.samples.empty()) {
        builder_->request({});
        grid_ = {};
        colorMap_->data()->clear();
        colorMap_->setVisible(false);
        colorScale_->setVisible(false);
        return;
    }
    builder_->request(std::move(request));
}

void SampleMapPlot::showGrid(const MapGridBuilder::Result& result) {
    grid_ = result.grid;
    const bool any = grid_.columns > 0;
    colorMap_->setVisible(any);
    colorScale_->setVisible(any);
    if (any) {
        QCPColorMapData* data = colorMap_->data();
        // The size is set first, since setCell() takes just the cells inside it.
        data->setSize(grid_.columns, grid_.rows);
        data->setRange(QCPRange(grid_.xMin, grid_.xMax), QCPRange(grid_.yMin, grid_.yMax));
        for (int r = 0; r < grid_.rows; ++r)
            for (int c = 0; c < grid_.columns; ++c)
                data->setCell(c, r, grid_.at(c, r));
        double low = result.low;
        double high = result.high;
        // A single site, or equal values, would give a range of no width. At 100 the pad is 0.1
        // and the scale runs from 99.9 to 100.1; at 0 the lower limit of 1e-12 still gives it some
        // width. The negated test catches NaN too.
        if (!(high > low)) {
            const double pad = std::max(std::fabs(low) * 1e-3, 1e-12);
            low -= pad;
            high += pad;
        }
        colorMap_->setDataRange(QCPRange(low, high));
    } else {
        colorMap_->data()->clear();
    }
    // The scale's width follows its labels: the axes are fitted again.
    fitAxes();
    // Placed again even where the axes have not changed, because the text colours follow the new
    // map.
    placeLabels();
    replot();
    emit colourMapReady();
}

void SampleMapPlot::fitAxes() {
    // Brings the axis rectangle's size up to date before it is read, for instance after the scale
    // was shown or hidden.
    updateLayout();
    const double w = std::max(1, axisRect()->width());
    const double h = std::max(1, axisRect()->height());
    const double spanX = 2 * halfX_ * (1 + border);
    const double spanY = 2 * halfY_ * (1 + border);
    // The tighter direction sets one scale for both axes, so a disc stays round. A half size of 50
    // mm spans 112 mm with its border; on 400 x 280 pixels the height decides with 0.4 mm per
    // pixel, and the axes run to ±80 and ±56 mm.
    const double mmPerPixel = std::max(spanX / w, spanY / h);
    xAxis->setRange(-mmPerPixel * w / 2, mmPerPixel * w / 2);
    yAxis->setRange(-mmPerPixel * h / 2, mmPerPixel * h / 2);
}

void SampleMapPlot::resizeEvent(QResizeEvent* event) {
    // The base class takes over the new size first; the axes and then the labels are worked out
    // from it.
    QCustomPlot::resizeEvent(event);
    fitAxes();
    placeLabels();
    // Queued, so that a run of resize events ends in one redraw and not in one for each.
    replot(rpQueuedReplot);
}

} // namespace views
