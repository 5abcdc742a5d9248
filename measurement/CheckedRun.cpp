// SPDX-License-Identifier: MIT
#include "CheckedRun.h"

#include "malvorin/NumberText.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/submodules/Correction.h"

#include <cmath>
#include <utility>

// Turns a front end's settings and address into a run that has passed its checks, and hands that
// run to the engine. check() asks problem(), which looks at the address before settingsProblem()
// looks at the settings, and the first failure comes back as a warning text in place of a run.
// Once a run exists, handTo() passes its stored inputs on through the engine's setters.
std::variant<CheckedRun, QString> CheckedRun::check(ProfileSettings settings, QString address,
                                                    bool saveAfterMeasurement) {
    // The checks work on references, so settings and address are still whole when they are moved
    // into the run below.
    if (auto refused = problem(settings, address))
        return std::move(*refused);
    return CheckedRun(std::move(settings), std::move(address), saveAfterMeasurement);
}

CheckedRun::CheckedRun(ProfileSettings settings, QString address, bool save)
    : settings_(std::move(settings)), address_(std::move(address)), save_(save) {}

std::optional<QString> CheckedRun::problem(const ProfileSettings& s, const QString& address) {
    if (address.isEmpty())
        return QStringLiteral("No system address, check the connection and try again");
    return settingsProblem(s);
}

std::optional<QString> CheckedRun::settingsProblem(const ProfileSettings& s) {
    if (s.targetCurrent == 0)
        return QStringLiteral("Target current must not be zero");
    // The increment is compared with the size of the maximum, which may be negative: with a
    // maximum of -2 V, an increment of 0.5 passes and 2.5 is refused.
    if (s.voltageIncrement > std::fabs(s.maxVoltage))
        return QStringLiteral("Voltage increment cannot be greater than the maximum voltage");
    if (s.geometry == QLatin1String(SettingsKeys::rectangular)) {
        // A square passes, since only a long side below the short one is refused. A geometry that
        // is neither rectangular nor circular skips the size checks.
        if (s.longSide < s.shortSide)
            return QStringLiteral("Long edge must be greater than or equal to short edge");
        if (s.longSide < s.probeSpacing)
            return QStringLiteral("Long edge must be greater than probe spacing");
    } else if (s.geometry == QLatin1String(SettingsKeys::circular)) {
        if (s.diameter < s.probeSpacing)
            return QStringLiteral("Diameter must be greater than probe spacing");
    }
    // The outer probes stand 1.5 spacings either side of the centre; no
    // correction factor describes them off the sample.
    if (s.geometry == QLatin1String(SettingsKeys::rectangular) ||
        s.geometry == QLatin1String(SettingsKeys::circular))
        return Correction::geometryProblem(s.probeSpacing, s.geometry, s.diameter, s.longSide,
                                           s.shortSide);
    return std::nullopt;
}

void CheckedRun::handTo(SheetResistivity& sr) const {
    const ProfileSettings& s = settings_;
    sr.set_conn(s.connectionType, address_);
    sr.set_smu(s.smuIndex);
    sr.set_vsense(s.vsenseIndex);
    sr.set_range(s.rangeIndex);
    sr.set_osr(s.rateIndex);
    sr.set_spacing(s.probeSpacing);
    sr.set_i_target(s.targetCurrent);
    sr.set_v_max(s.maxVoltage);
    sr.set_v_inc(s.voltageIncrement);
    sr.set_repeats(s.repeats);
    sr.set_thickness(s.thicknessUm);
    sr.set_geometry(s.geometry);
    sr.set_diameter(s.diameter);
    sr.set_length(s.longSide);
    sr.set_width(s.shortSide);
    sr.set_save(save_);
    sr.set_options(s.options);
}
