// SPDX-License-Identifier: MIT
#include "tests/views/map/RadialWafer.h"

#include <cmath>

namespace fpp::test {

// Builds 9-site wafer sessions in a pending and a measured form, the second by filling the first
// from a parabola in the distance from the centre: 100 at the centre, 105 at 50 mm, where r is 1.
double radialProfile(double x, double y) {
    const double r = std::hypot(x, y) / 50;
    return 100 * (1 + 0.05 * r * r);
}

MapSession pendingRadialWafer() {
    return MapSession(SampleShape::disc(100), MapPlan::disc(9, 100, 5, 0).sites, 1.27, 0,
                      QStringLiteral("9-site disc"));
}

MapSession measuredRadialWafer() {
    MapSession map = pendingRadialWafer();
    for (int i = 0; i < int(map.sites().size()); ++i) {
        const MapSite& s = map.sites()[std::size_t(i)].site;
        const double rs = radialProfile(s.x, s.y);
        map.recordMeasured(i, rs, rs * 1e-3, 10);
    }
    return map;
}

} // namespace fpp::test
