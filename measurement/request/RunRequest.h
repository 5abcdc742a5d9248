// SPDX-License-Identifier: MIT
#pragma once

#include "malvorin/Device.h"
#include "measurement/cli/MapCommand.h"
#include "measurement/files/ProfileSettings.h"

#include <QString>
#include <optional>

// A run asked for through the local API, checked as fpp-measure checks its
// options: the settings, where the instrument is and what becomes of the run.
struct RunRequest {
    ProfileSettings settings;
    QString address; // empty when the instrument is searched for
    bool search = false;
    bool save = true;
    QString sample;
    QString operatorName;
    QString notes;
    QString catalogueUrl;
    malvorin::DiscoveryOptions discovery;
    // Who asked: the fingerprint of the token that authorised the request,
    // or empty for a loopback client that gave none.
    QString startedBy;
    // Set for a map: its plan and how the probe reaches each site. The
    // stage command is the station's own, never one a client names.
    std::optional<MapCommand::Options> map;
};
