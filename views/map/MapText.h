// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"
#include "measurement/results/SpreadFormat.h"

#include <QString>

namespace views {

// How the map shows its numbers and states.
class MapText {
public:
    // Millimetres to a micrometre, -0 as 0 (as the site names read).
    static QString mm(double value);
    // A value to six significant digits; NaN as an en dash.
    static QString number(double value);
    // One format for the sheet resistances of a map's measured sites: their
    // values and deviations (the table's column reads alike).
    static SpreadFormat sheetFormat(const std::vector<MapSession::SiteResult>& sites);
    // "100.02 ± 0.05" in that format (its prefix goes with the unit), or an
    // en dash when the site has no value.
    static QString sheetResistance(const MapSession::SiteResult& site, const SpreadFormat& format);
    // "Pending", "Measured", "Skipped", "Failed".
    static QString state(MapSession::SiteState state);
    // "\u03A9/square"
    static QString ohmsPerSquare();
};

} // namespace views
