// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/ProfileSettings.h"
#include "measurement/map/MapPlan.h"
#include "measurement/map/MapSession.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QLockFile;

// The map options of fpp-measure and what they make: a map session for the
// sample the settings describe (a disc for "Circular", a rectangle for
// "Rectangular"), resumed from its file only when that file holds the same
// map (sample, probe spacing and direction, sites) with sites still to
// measure.
class MapCommand {
public:
    struct Options {
        QString plan;              // "9", "3x4" or a site-list file
        MapPlan::SpecOptions spec; // edge exclusion, rotation, margin
        double direction = 0;      // probe line, degrees from the x axis
        QString siteCommand;       // empty: the probe is placed by hand
        QString mapFile;           // where the map is kept after every site
        bool newMap = false;       // a new map even where the file holds one
        bool retryFailed = false;  // sites failing now get a second try
    };

    struct Prepared {
        std::optional<MapSession> session;
        QString error; // why there is no map
        bool resumed = false;
        int retried = 0; // failed sites of the resumed map, pending again
        // The map file holds an older map that keepOldMap() moves aside.
        bool replacesOld = false;
    };
    static Prepared prepare(const Options& options, const ProfileSettings& settings);

    // One process a map file: MapFileLock, its refusal naming the way out.
    static std::unique_ptr<QLockFile> lock(const QString& mapFile, QString& error);
    // "NAME Map (2).json": the first free name for an old map file kept aside.
    static QString keptName(const QString& mapFile);
    // Moves the old map file to keptName(); the name it got, or nullopt with
    // `error` set.
    static std::optional<QString> keepOldMap(const QString& mapFile, QString& error);

    // The sample outline of the settings.
    static SampleShape shapeOf(const ProfileSettings& settings);
    // "NAME Map.json" in the save folder (or the working directory).
    static QString defaultMapFile(const QString& directory, const QString& sampleName);

    // One line a site: "Site 3 (x = 22.5 mm, y = 0 mm): 104.1 Ω/square ± 0.2 Ω/square",
    // with the site's expanded uncertainty ", U = 0.6 Ω/square (k = 2)" where known.
    static QString siteLine(const MapSession& session, int index);
    // The uniformity figures, each with its name and definition; with no
    // site measured, one line that says so.
    static QStringList uniformityLines(const MapSession& session);
    // The sample name a site's run is saved and catalogued under: "NAME site LABEL".
    static QString siteSampleName(const QString& sampleName, const QString& label);
    // Every pending site's files in the save folder, checked before the first
    // site: a label that makes no file name ("r1:c1" on Windows, an over-long
    // one) is found before the instrument or the stage is touched.
    static std::optional<QString>
    siteNameProblem(const MapSession& session, const QString& directory, const QString& sampleName);

    // A plan's refusal with the options that change it named.
    static QString withOptionNames(const QString& message);
};
