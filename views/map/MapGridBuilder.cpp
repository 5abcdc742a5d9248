// SPDX-License-Identifier: MIT
#include "views/map/MapGridBuilder.h"

#include "views/map/SiteHull.h"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

namespace views {

// Runs the grid computation on a low-priority thread with an event loop. request stores the job
// and posts work to the worker object, which lives on that thread; work takes the job, computes
// and posts the result back to the builder's own thread, where ready is emitted unless a newer
// request has been made. The worker has no parent, since an object with one cannot change threads,
// and is deleted when the thread finishes.
MapGridBuilder::MapGridBuilder(QObject* parent)
    : QObject(parent), thread_(new QThread(this)), worker_(new QObject) {
    qRegisterMetaType<Result>();
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->setObjectName(QStringLiteral("map grid"));
    thread_->start(QThread::LowPriority);
}

// Waits for a computation in progress to end, because work uses lock_ and pending_, which are
// destroyed after this body.
MapGridBuilder::~MapGridBuilder() {
    thread_->quit();
    thread_->wait();
}

void MapGridBuilder::request(Request request) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        // Replaces a request still waiting. Each posted work call takes whatever is pending, so
        // the earlier call may serve the newer request and the later one then finds nothing.
        pending_.emplace(++generation_, std::move(request));
    }
    QMetaObject::invokeMethod(
        worker_, [this] { work(); }, Qt::QueuedConnection);
}

// On the builder's thread. A request already taken by an earlier call
// leaves nothing to do.
void MapGridBuilder::work() {
    std::optional<std::pair<quint64, Request>> job;
    {
        // Held only for the swap, so request never waits for a computation.
        const std::lock_guard<std::mutex> hold(lock_);
        job.swap(pending_);
    }
    if (!job)
        return;
    Result result = compute(job->second);
    const quint64 generation = job->first;
    // generation_ is compared in the posted call, on the builder's own thread, and so needs no
    // lock.
    QMetaObject::invokeMethod(
        this,
        [this, generation, result = std::move(result)] {
            // A later request's grid follows; this one is out of date.
            if (generation != generation_)
                return;
            delivered_ = generation;
            emit ready(result);
        },
        Qt::QueuedConnection);
}

MapGridBuilder::Result MapGridBuilder::compute(const Request& request) {
    Result result;
    if (request.samples.empty())
        return result;
    const auto [lo, hi] = std::minmax_element(
        request.samples.begin(), request.samples.end(),
        [](const MapSample& a, const MapSample& b) { return a.value < b.value; });
    result.low = lo->value;
    result.high = hi->value;
    MapGrid& g = result.grid;
    g = MapInterpolation::grid(request.shape, request.samples, request.cellsAcross);

    std::vector<SiteHull::Point> points;
    points.reserve(request.samples.size());
    for (const MapSample& s : request.samples)
        points.push_back({s.x, s.y});
    const SiteHull hull(points);
    // The outer centres lie on the box's edges, so n columns are n - 1 steps apart: 5 columns over
    // 10 mm are 2.5 mm apart.
    const double dx = (g.xMax - g.xMin) / (g.columns - 1);
    const double dy = (g.yMax - g.yMin) / (g.rows - 1);
    // Half a cell's diagonal: a cell whose centre is that near the hull
    // shows a part of it.
    const double edge = 0.5 * std::hypot(dx, dy);
    const double reach = siteReach * std::max(g.xMax - g.xMin, g.yMax - g.yMin);
    const auto nearSite = [&](double x, double y) {
        return std::any_of(request.samples.begin(), request.samples.end(), [&](const MapSample& s) {
            return std::hypot(s.x - x, s.y - y) <= reach;
        });
    };
    for (int r = 0; r < g.rows; ++r) {
        const double y = g.yMin + dy * r;
        for (int c = 0; c < g.columns; ++c) {
            double& v = g.values[std::size_t(r * g.columns + c)];
            if (std::isnan(v))
                continue;
            const double x = g.xMin + dx * c;
            // Cells already NaN lie outside the outline and were skipped. The reach around each
            // site keeps a patch of colour where the hull is thin, as with a single site or sites
            // on a line.
            if (!hull.contains(x, y, edge) && !nearSite(x, y))
                v = std::numeric_limits<double>::quiet_NaN();
        }
    }
    return result;
}

} // namespace views
