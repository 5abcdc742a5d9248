// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/ProfileLoad.h"

#include <QString>

// A settings file's values held to the input limits, as the window's controls
// would hold them, with every value that had to be changed reported instead
// of silently replaced.
class ProfileLimits {
public:
    // SettingsProfile::readProfile, then clamp.
    static ProfileLoad read(const QString& path);
    // Sets each read value beyond its limit to the limit (the range and the
    // samples per point to the nearest entry) and lists it in load.clamped.
    static void clamp(ProfileLoad& load);
    // Sets the fields the load read, in its order, into `settings` as the
    // window's controls take them: a range resets the target to that range's
    // value, numbers are held to their limits and rounded to their decimals.
    // Both front ends apply a profile through this.
    static void apply(ProfileSettings& settings, const ProfileLoad& load);
    // "Settings file: Probe spacing 7 mm is beyond the limit 5 mm; 5 mm is used"
    static QString warning(const ClampedField& field);
};
