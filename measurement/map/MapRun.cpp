// SPDX-License-Identifier: MIT
#include "measurement/map/MapRun.h"

#include <QProcess>
#include <cmath>

namespace {

QString mm(double v) {
    const double rounded = std::round(v * 1000) / 1000;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 12);
}

constexpr int stageTimeoutMs = 10 * 60 * 1000;

} // namespace

MapRun::Place MapRun::byHand(const MapSession& session, Say prompt,
                             std::function<bool()> readLine) {
    return [&session, prompt = std::move(prompt), readLine = std::move(readLine)](int index,
                                                                                  const MapSite&) {
        prompt(session.placeInstruction(index) + QStringLiteral(", then press Enter"));
        return readLine();
    };
}

MapRun::Place MapRun::byCommand(const QString& command, Say warn) {
    return [command, warn = std::move(warn)](int, const MapSite& site) {
        QStringList words = QProcess::splitCommand(command);
        if (words.isEmpty()) {
            warn(QStringLiteral("The site command is empty"));
            return false;
        }
        const QString program = words.takeFirst();
        QProcess stage;
        stage.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        stage.start(program, words << mm(site.x) << mm(site.y));
        if (!stage.waitForStarted()) {
            warn(QStringLiteral("The site command %1 could not be started: %2")
                     .arg(program, stage.errorString()));
            return false;
        }
        stage.waitForFinished(stageTimeoutMs);
        if (stage.state() != QProcess::NotRunning) {
            stage.kill();
            stage.waitForFinished();
            warn(QStringLiteral("The site command %1 did not finish within 10 minutes")
                     .arg(program));
            return false;
        }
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

bool MapRun::saveMap() {
    if (mapFile_.isEmpty())
        return true;
    QString error;
    if (session_.save(mapFile_, error))
        return true;
    warn_(error);
    return false;
}

bool MapRun::run(const Place& place, const Measure& measure) {
    if (!saveMap())
        return false;
    while (const auto next = session_.nextSite()) {
        const int index = *next;
        const MapSession::SiteResult& site = session_.sites()[std::size_t(index)];
        if (!place(index, site.site))
            return false;
        const SiteOutcome outcome = measure(index, site.factor);
        switch (outcome.kind) {
        case SiteOutcome::Kind::Stopped:
            return false; // the site stays pending
        case SiteOutcome::Kind::Measured:
            session_.recordMeasured(index, outcome.sheetResistance, outcome.deviation,
                                    outcome.repeats, outcome.expandedUncertainty);
            break;
        case SiteOutcome::Kind::Failed:
            session_.recordFailed(index, outcome.message);
            break;
        }
        if (!saveMap())
            return false;
    }
    return true;
}
