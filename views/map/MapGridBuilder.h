// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/SampleShape.h"
#include "views/map/MapInterpolation.h"

#include <QObject>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

namespace views {

// The colour map's grid, worked out on a thread of its own so the window
// never waits for it: only the latest request is computed (requests that
// arrive meanwhile replace each other), and its grid comes back by signal.
//
// The grid holds values only where the measured sites support them: inside
// their convex hull and near each site; the rest of the sample stays empty.
class MapGridBuilder : public QObject {
    Q_OBJECT

public:
    struct Request {
        SampleShape shape;
        std::vector<MapSample> samples;
        int cellsAcross = 2;
    };
    struct Result {
        MapGrid grid;
        double low = 0; // the lowest and highest value measured
        double high = 0;
    };

    explicit MapGridBuilder(QObject* parent = nullptr);
    ~MapGridBuilder() override;

    void request(Request request);
    // A request is being worked on or waits.
    bool busy() const { return generation_ != delivered_; }

    // The grid of a request, on the calling thread.
    static Result compute(const Request& request);
    // How far from a measured site, as a share of the sample's longer side,
    // the map shows the site's value where no hull encloses it.
    static constexpr double siteReach = 0.03;

signals:
    void ready(const views::MapGridBuilder::Result& result);

private:
    void work();

    QThread* thread_;
    QObject* worker_;
    std::mutex lock_; // guards pending_
    std::optional<std::pair<quint64, Request>> pending_;
    quint64 generation_ = 0; // window thread only
    quint64 delivered_ = 0;
};

} // namespace views

Q_DECLARE_METATYPE(views::MapGridBuilder::Result)
