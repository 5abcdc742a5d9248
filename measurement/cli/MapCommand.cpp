// SPDX-License-Identifier: MIT
#include "measurement/cli/MapCommand.h"

#include "measurement/files/SettingsKeys.h"
#include "measurement/results/SiFormat.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {

QString mm(double v) {
    const double rounded = std::round(v * 1000) / 1000;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 12);
}

const QString ohms = QStringLiteral("\u03A9/square");

} // namespace

SampleShape MapCommand::shapeOf(const ProfileSettings& s) {
    if (s.geometry == QLatin1String(SettingsKeys::circular))
        return SampleShape::disc(s.diameter);
    return SampleShape::rectangle(s.longSide, s.shortSide);
}

QString MapCommand::defaultMapFile(const QString& directory, const QString& sampleName) {
    const QDir dir(directory.isEmpty() ? QDir::currentPath() : directory);
    return dir.absoluteFilePath(sampleName + QStringLiteral(" Map.json"));
}

MapCommand::Prepared MapCommand::prepare(const Options& o, const ProfileSettings& settings) {
    Prepared out;
    const SampleShape shape = shapeOf(settings);
    if (!o.mapFile.isEmpty() && QFileInfo::exists(o.mapFile)) {
        QString error;
        auto session = MapSession::load(o.mapFile, error);
        if (!session) {
            out.error = error;
            return out;
        }
        out.session = std::move(session);
        out.resumed = true;
        return out;
    }
    const PlanOutcome plan = MapPlan::fromSpec(o.plan, shape, o.spec);
    if (!plan.ok()) {
        out.error = plan.error;
        return out;
    }
    MapSession session(shape, plan.sites, settings.probeSpacing, o.direction, o.plan);
    if (auto problem = session.planProblem()) {
        out.error = *problem;
        return out;
    }
    out.session = std::move(session);
    return out;
}

QString MapCommand::siteLine(const MapSession& session, int index) {
    const auto& r = session.sites().at(std::size_t(index));
    const QString where = QStringLiteral("Site %1 (x = %2 mm, y = %3 mm)")
                              .arg(r.site.label, mm(r.site.x), mm(r.site.y));
    switch (r.state) {
    case MapSession::SiteState::Measured:
        if (std::isfinite(r.expandedUncertainty))
            return QStringLiteral("%1: %2 \u00B1 %3, U = %4 (k = 2)")
                .arg(where, siFormat(r.sheetResistance) + ohms, siFormat(r.deviation) + ohms,
                     siFormat(r.expandedUncertainty) + ohms);
        return QStringLiteral("%1: %2 \u00B1 %3")
            .arg(where, siFormat(r.sheetResistance) + ohms, siFormat(r.deviation) + ohms);
    case MapSession::SiteState::Failed:
        return where + QStringLiteral(": not measured, ") + r.message;
    case MapSession::SiteState::Skipped:
        return where + QStringLiteral(": skipped");
    case MapSession::SiteState::Pending:
        break;
    }
    return where + QStringLiteral(": pending");
}

QStringList MapCommand::uniformityLines(const MapSession& session) {
    const Uniformity u = session.uniformity();
    auto siteOf = [&](int i) {
        return i < 0 ? QString()
                     : QStringLiteral(" at site ") + session.sites()[std::size_t(i)].site.label;
    };
    QStringList lines;
    for (const Uniformity::Figure& f : u.figures()) {
        QString value;
        if (f.unit == ohms)
            value = siFormat(f.value) + ohms;
        else if (f.unit == QLatin1String("%"))
            value = std::isfinite(f.value) ? QString::number(f.value, 'f', 3) + QStringLiteral(" %")
                                           : QStringLiteral("nan");
        else
            value = QString::number(f.value, 'g', 6);
        QString line = QStringLiteral("%1 (%2): %3").arg(f.name, f.definition, value);
        if (f.name == QLatin1String("Minimum"))
            line += siteOf(u.minimumSite);
        if (f.name == QLatin1String("Maximum"))
            line += siteOf(u.maximumSite);
        lines << line;
    }
    return lines;
}
