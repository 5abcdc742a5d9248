// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"

#include <QString>
#include <functional>

// Goes through a map's pending sites: has the probe put at each (by hand or
// by a stage command), measures it, records what it gave and appends it to
// the map file after every site, so that an interrupted map resumes where it
// stopped; at the end the file is written whole again.
class MapRun {
public:
    struct SiteOutcome {
        // Lost: the instrument could not be reached or was lost; the map
        // stops there with the site pending.
        enum class Kind { Measured, Failed, Stopped, Lost };
        Kind kind = Kind::Failed;
        double sheetResistance = 0;
        double deviation = 0;
        int repeats = 0;
        QString message;
    };
    // Measures at the site with its geometric factor.
    using Measure = std::function<SiteOutcome(int index, double siteFactor)>;
    // Puts the probe at the site; false ends the map there (it stays resumable).
    using Place = std::function<bool(int index, const MapSite& site)>;
    using Say = std::function<void(const QString&)>;
    // True once the run is asked to stop (Ctrl-C and the like).
    using StopRequested = std::function<bool()>;

    // By hand: the instruction with ", then press Enter", then a line read;
    // the end of the input stops.
    static Place byHand(const MapSession& session, Say prompt, std::function<bool()> readLine);
    // By a stage: the command's words with the site's x and y in mm appended,
    // run as a program (no shell) in a process group of its own, with the
    // site in its environment: FPP_SITE_LABEL, FPP_SITE_INDEX (1 for the
    // first site), FPP_SITE_COUNT and FPP_PROBE_DIRECTION (degrees from the
    // x axis). The site is measured when it exits 0; a stop request ends the
    // command and its group at once, the site staying pending.
    static Place byCommand(const MapSession& session, const QString& command, Say warn,
                           StopRequested stopRequested = {});

    MapRun(MapSession& session, QString mapFile, Say say, Say warn);

    // Sites that fail in this run are measured once more after the others.
    void setRetryFailed(bool retry) { retryFailed_ = retry; }

    // True when every site ended measured, failed or skipped; false when the
    // map was stopped or its file could not be written.
    bool run(const Place& place, const Measure& measure);

    // "Site LABEL (3 of 9, x = 45 mm, y = 0 mm)": the site about to be measured.
    static QString siteHeading(const MapSession& session, int index);

private:
    bool measureSites(const Place& place, const Measure& measure);
    bool record(int index, const SiteOutcome& outcome);
    bool saveMap();

    MapSession& session_;
    QString mapFile_;
    Say say_;
    Say warn_;
    bool retryFailed_ = false;
};
