// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/ProfileSettings.h"
#include "measurement/map/MapPlan.h"
#include "measurement/map/MapSession.h"

#include <QString>
#include <QStringList>
#include <optional>

// The map options of fpp-measure and what they make: a map session for the
// sample the settings describe (a disc for "Circular", a rectangle for
// "Rectangular"), resumed from its file when that file already holds one.
class MapCommand {
public:
    struct Options {
        QString plan;              // "9", "3x4" or a site-list file
        MapPlan::SpecOptions spec; // edge exclusion, rotation, margin
        double direction = 0;      // probe line, degrees from the x axis
        QString siteCommand;       // empty: the probe is placed by hand
        QString mapFile;           // where the map is kept after every site
    };

    struct Prepared {
        std::optional<MapSession> session;
        QString error; // why there is no map
        bool resumed = false;
    };
    static Prepared prepare(const Options& options, const ProfileSettings& settings);

    // The sample outline of the settings.
    static SampleShape shapeOf(const ProfileSettings& settings);
    // "NAME Map.json" in the save folder (or the working directory).
    static QString defaultMapFile(const QString& directory, const QString& sampleName);

    // One line a site: "Site 3 (x = 22.5 mm, y = 0 mm): 104.1 Ω/square ± 0.2 Ω/square",
    // with the site's expanded uncertainty ", U = 0.6 Ω/square (k = 2)" where known.
    static QString siteLine(const MapSession& session, int index);
    // The uniformity figures, each with its name and definition.
    static QStringList uniformityLines(const MapSession& session);
};
