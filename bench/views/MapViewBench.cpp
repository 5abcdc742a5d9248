// SPDX-License-Identifier: MIT
// Times what the window's thread does when a site of a map is measured: the
// site table's redraw, and the whole map view's (the colour map's grid is
// worked out on its own thread and timed apart), at 49 to 6000 sites. Each
// figure is also given as a ratio against the redraw of a 9-site map in the
// same run, so the figures compare across machines.
//   bench_map_view
#include "views/map/MapGridBuilder.h"
#include "views/map/MapSiteTable.h"
#include "views/map/MapView.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// A square grid of about n sites on a 300 mm wafer, each measured but the last.
MapSession mapOf(int n) {
    const int side = int(std::ceil(std::sqrt(double(n))));
    std::vector<MapSite> sites;
    for (int i = 0; i < n; ++i) {
        const double x = -100 + 200.0 * (i % side) / std::max(side - 1, 1);
        const double y = -100 + 200.0 * (i / side) / std::max(side - 1, 1);
        sites.push_back({QString::number(i + 1), x, y});
    }
    MapSession map(SampleShape::disc(300), sites, 1.27, 0, QStringLiteral("bench"));
    for (int i = 0; i + 1 < n; ++i)
        map.recordMeasured(i, 100 + 0.001 * i, 0.01, 10);
    return map;
}

double millisecondsOf(const std::function<void()>& work, int rounds) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(stop - start).count());
    }
    return best;
}

// The site table after one more site: the new value shown and painted.
double tableRedraw(int n) {
    views::MapSiteTable table;
    table.resize(600, 500);
    table.show();
    MapSession map = mapOf(n);
    table.display(map, n - 1);
    QApplication::processEvents();
    int round = 0;
    return millisecondsOf(
        [&] {
            map.recordMeasured(n - 1, 100 + 0.5 * (++round), 0.01, 10);
            table.display(map, std::nullopt);
            table.viewport()->repaint();
        },
        5);
}

// The whole view: instruction, plot (markers, labels), table, uniformity.
double viewRedraw(int n) {
    views::MapView view;
    view.resize(1366, 728);
    view.show();
    MapSession map = mapOf(n);
    view.display(map);
    QApplication::processEvents();
    int round = 0;
    return millisecondsOf(
        [&] {
            map.recordMeasured(n - 1, 100 + 0.5 * (++round), 0.01, 10);
            view.display(map);
            view.repaint();
        },
        3);
}

double gridCompute(int n) {
    const MapSession map = mapOf(n);
    views::MapGridBuilder::Request request{map.shape(), {}, 201};
    for (const auto& r : map.sites())
        if (r.state == MapSession::SiteState::Measured)
            request.samples.push_back({r.site.x, r.site.y, r.sheetResistance});
    return millisecondsOf([&] { views::MapGridBuilder::compute(request); }, 1);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double base = tableRedraw(9);
    std::printf("%-44s %10.2f ms  ratio 1.0\n", "baseline: site table, 9 sites", base);
    for (int n : {49, 500, 6000}) {
        const double ms = tableRedraw(n);
        std::printf("site table, %5d sites%22s %10.2f ms  ratio %.1f\n", n, "", ms, ms / base);
    }
    for (int n : {49, 500, 6000}) {
        const double ms = viewRedraw(n);
        std::printf("map view (window thread), %5d sites%8s %10.2f ms  ratio %.1f\n", n, "", ms,
                    ms / base);
    }
    for (int n : {49, 500, 6000}) {
        const double ms = gridCompute(n);
        std::printf("colour map grid (own thread), %5d sites%4s %10.2f ms  ratio %.1f\n", n, "", ms,
                    ms / base);
    }
    return 0;
}
