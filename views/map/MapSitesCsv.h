// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/CsvFile.h"
#include "measurement/map/MapSession.h"

namespace views {

// The sites of a map as a CSV table: "label", "x (mm)", "y (mm)", "factor",
// "sheet resistance (Ω/square)", "deviation (Ω/square)", "state"; positions
// to the micrometre, as the site names read them; a site
// without a value leaves its two value cells empty.
class MapSitesCsv {
public:
    static Table table(const MapSession& session);
    static CsvWriteResult write(const MapSession& session, const QString& path);
};

} // namespace views
