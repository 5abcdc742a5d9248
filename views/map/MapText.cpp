// SPDX-License-Identifier: MIT
#include "views/map/MapText.h"

#include <cmath>

namespace views {

// Formats a map's numbers and states for display, with an en dash where there is no value to show.
QString MapText::mm(double value) {
    // Rounds to a thousandth, so 12.3456 reads 12.346. A small negative such as -0.0004 rounds to
    // minus zero, which the next line replaces by 0 to avoid "-0".
    const double rounded = std::round(value * 1000) / 1000;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 12);
}

QString MapText::number(double value) {
    return std::isfinite(value) ? QString::number(value, 'g', 6) : QStringLiteral("\u2013");
}

QString MapText::sheetResistance(const MapSession::SiteResult& site) {
    // The state is tested as well as the number, so a value held by a site that is not in the
    // measured state is not shown.
    if (site.state != MapSession::SiteState::Measured || !std::isfinite(site.sheetResistance))
        return QStringLiteral("\u2013");
    // The deviation to three digits: enough to judge the value's last digits.
    return QStringLiteral("%1 \u00B1 %2")
        .arg(number(site.sheetResistance), QString::number(site.deviation, 'g', 3));
}

QString MapText::state(MapSession::SiteState state) {
    QString name = MapSession::stateName(state);
    // The check is needed because an empty name has no first character to change.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString MapText::ohmsPerSquare() {
    return QStringLiteral("\u03A9/square");
}

} // namespace views
