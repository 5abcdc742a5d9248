// SPDX-License-Identifier: MIT
#include "SampleRuns.h"

#include <QJsonDocument>
#include <QTimeZone>

namespace fpp::test {

// Supplies the catalogue tests with a fixed run document and a way to compare two of them.
// completedRun fills the members with literals, apart from the times, which follow minutesLater,
// and the results, which are computed from the repeats. jsonOf puts a document into compact JSON;
// Qt keeps object keys sorted, so equal content gives equal bytes.
RunDocument completedRun(const QString& sample, const QString& operatorName, int minutesLater) {
    RunDocument doc;
    const QDateTime start(QDate(2024, 3, 5), QTime(14, 7, 9, 250), Qt::OffsetFromUTC, 3600);
    doc.start = start.addSecs(60LL * minutesLater);
    // 83417 ms is 1 min 23.417 s, so with minutesLater = 0 the run ends at 14:08:32.667. The end
    // moves along with the start.
    doc.end = doc.start.addMSecs(83417);
    doc.sample = sample;
    doc.operatorName = operatorName;
    // The degree sign and the quotation marks make the text pass through UTF-8 and JSON escaping.
    doc.notes = QStringLiteral("annealed 2 h at 450 \u00B0C, \"batch\" 7");
    doc.instrument = {QStringLiteral("R-860"), QStringLiteral("SN-40417"),
                      QStringLiteral("192.168.0.50:5025"), QStringLiteral("Ethernet")};
    doc.softwareVersion = QStringLiteral("2.1.1");
    RunDocument::Settings& s = doc.settings;
    s.connection = QStringLiteral("Ethernet");
    s.sourceChannel = QStringLiteral("smu2");
    s.senseChannel = QStringLiteral("vsense1");
    s.range = 3;
    s.currentLimit = 0.0025;
    s.samplesPerPoint = 4096;
    s.probeSpacing = 1.27;
    s.targetCurrent = 4.5e-05;
    s.maxVoltage = 12.5;
    s.voltageIncrement = 0.05;
    s.repeats = 3;
    s.geometry = QStringLiteral("Rectangular");
    s.diameter = 25.4;
    s.longSide = 20.1;
    s.shortSide = 15.3;
    s.thickness = 1.5e-07;
    doc.geometricFactor = {4.2366, RunDocument::FactorSource::FormulaBeyondTable};
    doc.thicknessFactor = {1.0, RunDocument::FactorSource::Rule};
    doc.ramp = {{0.05, 1.1e-06, 0.0123}, {0.1, 2.3e-06, 0.0251}, {0.15, 4.51e-05, 0.0377}};
    // Tests rely on these values and on there being three: the sheet resistance stands last, and
    // the expected mean 950.679 comes from them.
    doc.repeats = {
        {4.5e-05, 0.0101, 950.875}, {4.49e-05, 0.0102, 962.0625}, {4.51e-05, 0.0100, 939.1}};
    doc.results = RunDocument::Results::of(doc.repeats);
    doc.outcome = RunDocument::Outcome::Completed;
    doc.outcomeMessage = QStringLiteral("Measurement complete");
    doc.files = QStringList{QStringLiteral("/data/films/") + sample +
                                QStringLiteral(" Sheet Resistance 1.csv"),
                            QStringLiteral("/data/films/") + sample + QStringLiteral(" IV 1.csv")};
    return doc;
}

QByteArray jsonOf(const RunDocument& document) {
    return QJsonDocument(document.toJson()).toJson(QJsonDocument::Compact);
}

} // namespace fpp::test
