// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/ProfileSettings.h"

#include <QString>
#include <optional>
#include <vector>

enum class ProfileLoadStatus {
    Loaded,          // every field of the layout read
    FileNotFound,    // nothing read; the window refills the list
    NotSettingsFile, // nothing read
    ErrorLoading,    // the fields in `order` were read before the failure
};

// What reading a profile file gave. The window applies exactly the fields in
// `order`, in that order, taking each value from `values`; after a failure the
// fields read before it keep their new values, as a partial load always did.
struct ProfileLoad {
    ProfileLoadStatus status = ProfileLoadStatus::ErrorLoading;
    ProfileSettings values;
    std::vector<ProfileField> order;
    std::optional<QString> warning; // set exactly when status != Loaded

    bool loaded() const { return status == ProfileLoadStatus::Loaded; }
    bool has(ProfileField field) const;
};
