// SPDX-License-Identifier: MIT
#include "HistoryRuns.h"

#include <cmath>

namespace fpp::test {

// Builds run documents and fixed start times for the history tests, so that expected values can be
// worked out by hand. labTime turns hours into a start time, rounded to whole seconds, and
// historyRun fills a document around such a start and a list of sheet resistances.
QDateTime labTime(double hours) {
    const QDateTime base(QDate(2025, 6, 2), QTime(9, 0), Qt::OffsetFromUTC, 2 * 3600);
    return base.addSecs(static_cast<qint64>(std::llround(hours * 3600)));
}

RunDocument historyRun(const QString& sample, const QString& operatorName, const QDateTime& start,
                       const std::vector<double>& sheetResistances) {
    RunDocument d;
    d.start = start;
    d.end = start.addSecs(75);
    d.sample = sample;
    d.operatorName = operatorName;
    d.softwareVersion = QStringLiteral("2.1.1");
    d.settings.thickness = 0;
    d.ramp = {{0.1, 1.0e-3, 0.0453}, {0.2, 2.5e-3, 0.1133}, {0.3, 5.0e-3, 0.2266}};
    const double current = 5.0e-3;
    // The middle value is worked back from rs so that the three agree: rs = 100 gives 100 * 0.005
    // / 4.532 = 0.1103.
    for (double rs : sheetResistances)
        d.repeats.push_back({current, rs * current / 4.532, rs});
    // Computed from the repeats, so it has to come after the loop that fills them.
    d.results = RunDocument::Results::of(d.repeats);
    d.outcome =
        sheetResistances.empty() ? RunDocument::Outcome::Failed : RunDocument::Outcome::Completed;
    return d;
}

} // namespace fpp::test
