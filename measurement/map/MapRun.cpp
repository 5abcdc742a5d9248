// SPDX-License-Identifier: MIT
#include "measurement/map/MapRun.h"

#include "measurement/map/StageProcess.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <cmath>

namespace {

// Drives a map from its first pending site to its last. For each site run announces it, has the
// Place function set the probe down, calls Measure, and passes the outcome to record, which
// updates the session and appends one line to the map file. A false from Place or record ends the
// loop, and a site without a recorded result stays pending for the next run. The session is shared
// by reference between the run and the Place functions made by byHand and byCommand, so it has to
// outlive them.
QString mm(double v) {
    const double rounded = std::round(v * 1000) / 1000;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 12);
}

// The timeout message in byCommand says "10 minutes" in words and has to change together with
// this.
constexpr int stageTimeoutMs = 10 * 60 * 1000;
// How often a running stage command looks for a stop request.
constexpr int stopPollMs = 50;

QProcessEnvironment siteEnvironment(const MapSession& session, int index) {
    // The command inherits this program's own environment, with the four site variables added or
    // replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FPP_SITE_LABEL"), session.sites()[std::size_t(index)].site.label);
    env.insert(QStringLiteral("FPP_SITE_INDEX"), QString::number(index + 1));
    env.insert(QStringLiteral("FPP_SITE_COUNT"), QString::number(session.sites().size()));
    env.insert(QStringLiteral("FPP_PROBE_DIRECTION"), mm(session.direction()));
    return env;
}

} // namespace

MapRun::Place MapRun::byHand(const MapSession& session, Say prompt,
                             std::function<bool()> readLine) {
    // The session is captured by reference, the two functions are moved in. The result of readLine
    // is passed on as it is: false ends the map with this site pending.
    return [&session, prompt = std::move(prompt), readLine = std::move(readLine)](int index,
                                                                                  const MapSite&) {
        prompt(session.placeInstruction(index) + QStringLiteral(", then press Enter"));
        return readLine();
    };
}

MapRun::Place MapRun::byCommand(const MapSession& session, const QString& command, Say warn,
                                StopRequested stopRequested) {
    return [&session, command, warn = std::move(warn),
            stopRequested = std::move(stopRequested)](int index, const MapSite& site) {
        // Splits at spaces and honours double quotes, so a program path with spaces has to be
        // quoted in the command. No shell is involved: variables and wildcards reach the program
        // unexpanded.
        QStringList words = QProcess::splitCommand(command);
        if (words.isEmpty()) {
            warn(QStringLiteral("The site command is empty"));
            return false;
        }
        const QString program = words.takeFirst();
        StageProcess stage;
        // What the command writes to standard error appears on this program's own standard error.
        stage.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        stage.setProcessEnvironment(siteEnvironment(session, index));
        // The coordinates follow the command's own words: "stage --fast" at x = 45, y = 0 runs
        // stage with --fast, 45 and 0.
        stage.startInGroup(program, words << mm(site.x) << mm(site.y));
        if (!stage.waitForStarted()) {
            warn(QStringLiteral("The site command %1 could not be started: %2")
                     .arg(program, stage.errorString()));
            return false;
        }
        QElapsedTimer running;
        running.start();
        // waitForFinished also returns false for a process that has already ended, so the state is
        // checked too; otherwise the loop could go on for a command that is gone.
        while (!stage.waitForFinished(stopPollMs) && stage.state() != QProcess::NotRunning) {
            // The stop function is optional and may be empty, and calling an empty std::function
            // would throw.
            if (stopRequested && stopRequested()) {
                stage.endGroup();
                warn(QStringLiteral("The site command %1 was ended by the stop request; site %2 "
                                    "stays pending")
                         .arg(program, site.label));
                return false;
            }
            if (running.elapsed() > stageTimeoutMs) {
                stage.endGroup();
                warn(QStringLiteral("The site command %1 did not finish within 10 minutes")
                         .arg(program));
                return false;
            }
        }
        // The exit code means something only after a normal exit, so a crash is tested for
        // separately.
        if (stage.exitStatus() != QProcess::NormalExit || stage.exitCode() != 0) {
            warn(QStringLiteral("The site command %1 failed at site %2 (exit status %3)")
                     .arg(program, site.label)
                     .arg(stage.exitCode()));
            return false;
        }
        return true;
    };
}

MapRun::MapRun(MapSession& session, QString mapFile, Say say, Say warn)
    : session_(session), mapFile_(std::move(mapFile)), say_(std::move(say)),
      warn_(std::move(warn)) {}

QString MapRun::siteHeading(const MapSession& session, int index) {
    const MapSite& s = session.sites().at(std::size_t(index)).site;
    return QStringLiteral("Site %1 (%2 of %3, x = %4 mm, y = %5 mm)")
        .arg(s.label)
        .arg(index + 1)
        .arg(session.sites().size())
        .arg(mm(s.x), mm(s.y));
}

bool MapRun::saveMap() {
    // Without a file name the map lives in the session only, which counts as saved.
    if (mapFile_.isEmpty())
        return true;
    QString error;
    if (session_.save(mapFile_, error))
        return true;
    warn_(error);
    return false;
}

bool MapRun::run(const Place& place, const Measure& measure) {
    // Saving before the first site shows an unwritable file before any measuring is done. It also
    // gives appendSite a complete document to append to, free of a record that a crash cut short.
    if (!saveMap())
        return false;
    // Kept in a variable so that the save below takes place even when the map was stopped; in
    // "ended && saveMap()" it would be skipped.
    const bool ended = measureSites(place, measure);
    // The appended records folded into the whole map again.
    return saveMap() && ended;
}

bool MapRun::measureSites(const Place& place, const Measure& measure) {
    std::vector<int> failedHere;
    bool retried = false;
    for (;;) {
        const auto next = session_.nextSite();
        if (!next) {
            // The second round happens at most once and takes only sites that failed in this run;
            // failures loaded from the file are left alone. If sites 2 and 5 fail, they are set
            // back to pending after the last site, and a further failure there is final.
            if (!retryFailed_ || retried || failedHere.empty())
                return true;
            retried = true;
            say_(QStringLiteral("Measuring the %1 failed sites once more").arg(failedHere.size()));
            for (int index : failedHere)
                session_.redo(index);
            continue;
        }
        const int index = *next;
        const MapSession::SiteResult& site = session_.sites()[std::size_t(index)];
        say_(siteHeading(session_, index));
        if (!place(index, site.site))
            return false;
        const SiteOutcome outcome = measure(index, site.factor);
        // Nothing is added during the second round, where the list has already been used.
        if (outcome.kind == SiteOutcome::Kind::Failed && !retried)
            failedHere.push_back(index);
        if (!record(index, outcome))
            return false;
    }
}

// False when the map ends at this site.
bool MapRun::record(int index, const SiteOutcome& outcome) {
    const QString label = session_.sites()[std::size_t(index)].site.label;
    switch (outcome.kind) {
    // Stopped ends the map silently, while Lost also warns; neither touches the session or the
    // file.
    case SiteOutcome::Kind::Stopped:
        return false; // the site stays pending
    case SiteOutcome::Kind::Lost:
        warn_(QStringLiteral("The instrument was lost at site %1 (%2); the map stops here, this "
                             "site and the rest pending: run again to resume")
                  .arg(label, outcome.message));
        return false;
    case SiteOutcome::Kind::Measured:
        session_.recordMeasured(index, outcome.sheetResistance, outcome.deviation, outcome.repeats);
        break;
    case SiteOutcome::Kind::Failed:
        session_.recordFailed(index, outcome.message);
        break;
    }
    if (mapFile_.isEmpty())
        return true;
    // When the append fails the result is still in the session, and the save at the end of run
    // tries to write it once more. The run is reported as not completed either way.
    QString error;
    if (session_.appendSite(mapFile_, index, error))
        return true;
    warn_(error);
    return false;
}
