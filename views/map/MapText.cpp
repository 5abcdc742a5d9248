// SPDX-License-Identifier: MIT
#include "views/map/MapText.h"

#include <cmath>

namespace views {

// Turns a map's numbers and states into the text shown to the user. One SpreadFormat is made from
// the sites that have a value, and each site is then written with it; hasValue() decides in both
// places, so a site left out of the format shows a dash.
QString MapText::mm(double value) {
    const double rounded = std::round(value * 1000) / 1000;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 12);
}

QString MapText::number(double value) {
    return std::isfinite(value) ? QString::number(value, 'g', 6) : QStringLiteral("\u2013");
}

namespace {

bool hasValue(const MapSession::SiteResult& site) {
    return site.state == MapSession::SiteState::Measured && std::isfinite(site.sheetResistance);
}

} // namespace

SpreadFormat MapText::sheetFormat(const std::vector<MapSession::SiteResult>& sites) {
    std::vector<double> values;
    std::vector<double> deviations;
    for (const auto& site : sites)
        if (hasValue(site)) {
            // The two lists grow together, so an index means the same site in both.
            values.push_back(site.sheetResistance);
            deviations.push_back(site.deviation);
        }
    return SpreadFormat::of(values, deviations);
}

QString MapText::sheetResistance(const MapSession::SiteResult& site, const SpreadFormat& format) {
    if (!hasValue(site))
        return QStringLiteral("\u2013");
    return QStringLiteral("%1 \u00B1 %2")
        .arg(format.number(site.sheetResistance), format.number(site.deviation));
}

QString MapText::state(MapSession::SiteState state) {
    QString name = MapSession::stateName(state);
    // name[0] needs at least one character, so an empty name is returned as it is.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString MapText::ohmsPerSquare() {
    return QStringLiteral("\u03A9/square");
}

} // namespace views
