// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/ProfileSettings.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

enum class ProfileLoadStatus {
    Loaded,          // every field of the layout read
    FileNotFound,    // nothing read; the window refills the list
    NotSettingsFile, // nothing read
    ErrorLoading,    // the fields in `order` were read before the failure
};

// A value of a settings file outside the input limits, and the limit that
// was used in its place (both in the control's unit).
struct ClampedField {
    ProfileField field;
    QString label; // "Probe spacing"
    QString unit;  // "mm"; empty for a count
    double value;
    double limit;
};

// What reading a profile file gave. The window applies exactly the fields in
// `order`, in that order, taking each value from `values`; after a failure the
// fields read before it keep their new values, as a partial load always did.
struct ProfileLoad {
    ProfileLoadStatus status = ProfileLoadStatus::ErrorLoading;
    ProfileSettings values;
    std::vector<ProfileField> order;
    std::optional<QString> warning; // set exactly when status != Loaded
    // The row (from 1) whose value the load could not use, and that value;
    // 0 when the failure was not one row's.
    int badRow = 0;
    QString badRowText;
    // The fields set to a limit because the file held a value beyond it, in
    // the order read (filled by ProfileLimits::clamp).
    std::vector<ClampedField> clamped;
    // Rows of the profile's options file that could not be taken (their
    // options keep their defaults), e.g. "Reverse Limit (%): must be ...".
    QStringList optionProblems;

    bool loaded() const { return status == ProfileLoadStatus::Loaded; }
    bool has(ProfileField field) const;
};
