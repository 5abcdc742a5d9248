// SPDX-License-Identifier: MIT
#include "tests/views/map/RadialWafer.h"

#include "tests/support/MappedWafer.h"

namespace fpp::test {

// The diameter is given twice, to the shape and to the plan, and both must agree for the sites to
// fit the outline.
MapSession pendingRadialWafer() {
    return MapSession(SampleShape::disc(100), MapPlan::disc(9, 100, 5, 0).sites, 1.27, 0,
                      QStringLiteral("9-site disc"));
}

MapSession measuredRadialWafer() {
    MapSession map = pendingRadialWafer();
    for (int i = 0; i < int(map.sites().size()); ++i) {
        const MapSite& s = map.sites()[std::size_t(i)].site;
        const double rs = wafer::sheetResistance(s.x, s.y);
        map.recordMeasured(i, rs, rs * 1e-3, 10);
    }
    return map;
}

void answerWithProfile(presenters::MapPresenter& presenter) {
    // The presenter is both sender and context, so the connection ends with it and the captured
    // reference stays valid. Within one thread siteMeasured() runs before the emit returns, and a
    // session must be open by then.
    QObject::connect(&presenter, &presenters::MapPresenter::measureRequested, &presenter,
                     [&presenter](int site) {
                         const MapSite& s = presenter.session()->sites()[std::size_t(site)].site;
                         const double rs = wafer::sheetResistance(s.x, s.y);
                         presenter.siteMeasured(site, rs, rs * 1e-3, 10);
                     });
}

} // namespace fpp::test
