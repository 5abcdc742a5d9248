// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"

#include <QString>
#include <functional>

// Goes through a map's pending sites: has the probe put at each (by hand or
// by a stage command), measures it, records what it gave and writes the map
// file after every site, so that an interrupted map resumes where it stopped.
class MapRun {
public:
    struct SiteOutcome {
        enum class Kind { Measured, Failed, Stopped };
        Kind kind = Kind::Failed;
        double sheetResistance = 0;
        double deviation = 0;
        int repeats = 0;
        QString message;
        // The expanded uncertainty (k = 2) of sheetResistance; NaN: not known.
        double expandedUncertainty = std::numeric_limits<double>::quiet_NaN();
    };
    // Measures at the site with its geometric factor.
    using Measure = std::function<SiteOutcome(int index, double siteFactor)>;
    // Puts the probe at the site; false ends the map there (it stays resumable).
    using Place = std::function<bool(int index, const MapSite& site)>;
    using Say = std::function<void(const QString&)>;

    // By hand: the instruction with ", then press Enter", then a line read;
    // the end of the input stops.
    static Place byHand(const MapSession& session, Say prompt, std::function<bool()> readLine);
    // By a stage: the command's words with the site's x and y in mm appended,
    // run as a program (no shell); the site is measured when it exits 0.
    static Place byCommand(const QString& command, Say warn);

    MapRun(MapSession& session, QString mapFile, Say say, Say warn);

    // True when every site ended measured, failed or skipped; false when the
    // map was stopped or its file could not be written.
    bool run(const Place& place, const Measure& measure);

private:
    bool saveMap();

    MapSession& session_;
    QString mapFile_;
    Say say_;
    Say warn_;
};
