// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/ProfileSettings.h"

#include <QString>
#include <optional>
#include <variant>

class SheetResistivity;

// A run's inputs once they have passed the checks every front end makes
// before a run: the window, fpp-measure and the remote station alike. The
// engine takes its inputs only from one of these, so no way into a run can
// skip a check; there is no other way to make one than check().
class CheckedRun {
public:
    // The run, or the warning of the first check that fails, in their order.
    static std::variant<CheckedRun, QString> check(ProfileSettings settings, QString address,
                                                   bool saveAfterMeasurement);

    // The checks that need no instrument, in their order: what a run queued
    // for later is held to when it is added, so that it does not fail
    // unattended on what could have been said at once.
    static std::optional<QString> settingsProblem(const ProfileSettings& settings);

    const ProfileSettings& settings() const { return settings_; }
    const QString& address() const { return address_; }
    bool saveAfterMeasurement() const { return save_; }

    // Hands every input to the measurement through its setters, in their
    // fixed order.
    void handTo(SheetResistivity& sr) const;

private:
    CheckedRun(ProfileSettings settings, QString address, bool save);
    static std::optional<QString> problem(const ProfileSettings& settings, const QString& address);

    ProfileSettings settings_;
    QString address_;
    bool save_;
};
