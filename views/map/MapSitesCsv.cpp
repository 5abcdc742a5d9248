// SPDX-License-Identifier: MIT
#include "views/map/MapSitesCsv.h"

#include <cmath>

namespace views {

namespace {

// Turns a map session into a CSV table, a header row and then one row per site in the session's
// order, and passes that table to CsvFile when a path is given. The two value cells stay empty
// unless the site is measured and the number itself is finite.
Cell valueCell(bool measured, double v) {
    if (!measured || !std::isfinite(v))
        return QString();
    return v;
}

// Positions to the micrometre, as the site names read; -0 as 0.
double micrometres(double mm) {
    // -0.0004 mm becomes -0.4, rounds to -0 and compares equal to 0, so it leaves as plain 0.0.
    const double rounded = std::round(mm * 1000) / 1000;
    return rounded == 0 ? 0.0 : rounded;
}

} // namespace

Table MapSitesCsv::table(const MapSession& session) {
    Table t;
    t.push_back({QStringLiteral("label"), QStringLiteral("x (mm)"), QStringLiteral("y (mm)"),
                 QStringLiteral("factor"), QStringLiteral("sheet resistance (\u03A9/square)"),
                 QStringLiteral("deviation (\u03A9/square)"), QStringLiteral("state")});
    for (const auto& r : session.sites()) {
        const bool measured = r.state == MapSession::SiteState::Measured;
        // The cells must keep the order of the header row above.
        t.push_back({r.site.label, micrometres(r.site.x), micrometres(r.site.y), r.factor,
                     valueCell(measured, r.sheetResistance), valueCell(measured, r.deviation),
                     MapSession::stateName(r.state)});
    }
    return t;
}

CsvWriteResult MapSitesCsv::write(const MapSession& session, const QString& path) {
    return CsvFile::write(path, table(session));
}

} // namespace views
