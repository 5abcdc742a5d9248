// SPDX-License-Identifier: MIT
#include "measurement/cli/MapCommand.h"

#include "measurement/files/SaveTarget.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/map/MapFileLock.h"
#include "measurement/results/SiFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <cmath>

namespace {

// Decides which map a measurement run works on, and words the map's sites and results for the
// user. prepare builds the wanted map from options and settings, then returns it as new or, when
// its file exists and no new map is asked for, lets resume load and compare that file. A refusal
// comes back as an error text without a session. The name check, the lock and the renaming of an
// old map are separate steps that prepare does not take.
QString mm(double v) {
    // Rounds to a thousandth: 12.34567 gives "12.346". A small negative such as -0.0004 rounds to
    // negative zero, which the next line turns into 0 so that "-0" is not printed.
    const double rounded = std::round(v * 1000) / 1000;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 12);
}

// uniformityLines also compares a figure's unit with this text, so the two spellings must stay the
// same.
const QString ohms = QStringLiteral("\u03A9/square");

} // namespace

// Every geometry other than the circular one is taken as a rectangle.
SampleShape MapCommand::shapeOf(const ProfileSettings& s) {
    if (s.geometry == QLatin1String(SettingsKeys::circular))
        return SampleShape::disc(s.diameter);
    return SampleShape::rectangle(s.longSide, s.shortSide);
}

// An empty directory means the current one. The result is absolute, with a file name such as "W12
// Map.json" for the sample W12.
QString MapCommand::defaultMapFile(const QString& directory, const QString& sampleName) {
    const QDir dir(directory.isEmpty() ? QDir::currentPath() : directory);
    return dir.absoluteFilePath(sampleName + QStringLiteral(" Map.json"));
}

QString MapCommand::siteSampleName(const QString& sampleName, const QString& label) {
    return sampleName + QStringLiteral(" site ") + label;
}

// Reports the first pending site whose files could not be saved under their name. Sites already
// measured, failed or skipped are passed over, so with no pending site the folder is not checked
// either.
std::optional<QString> MapCommand::siteNameProblem(const MapSession& session,
                                                   const QString& directory,
                                                   const QString& sampleName) {
    bool folderChecked = false; // the folder once, the names of every site
    for (const MapSession::SiteResult& r : session.sites()) {
        if (r.state != MapSession::SiteState::Pending)
            continue;
        const QString name = siteSampleName(sampleName, r.site.label);
        auto problem = folderChecked ? SaveTarget::fileNamesProblem(directory, name)
                                     : SaveTarget::problem(directory, name);
        folderChecked = true;
        if (problem)
            return QStringLiteral("Site %1 cannot be saved as \"%2\": %3")
                .arg(r.site.label, name, *problem);
    }
    return std::nullopt;
}

// The replacement is case-sensitive, hence both spellings of each phrase. "the margin" becomes
// "the margin (--margin)"; the phrase itself stays, so a second pass over the same message would
// add the option again.
QString MapCommand::withOptionNames(const QString& message) {
    // The settings as the map's refusals name them, and the option of each.
    static const std::pair<const char*, const char*> options[] = {
        {"the edge exclusion", "--edge-exclusion"},
        {"The edge exclusion", "--edge-exclusion"},
        {"the margin", "--margin"},
        {"The margin", "--margin"},
    };
    QString text = message;
    for (const auto& [phrase, option] : options)
        text.replace(QLatin1String(phrase),
                     QStringLiteral("%1 (%2)").arg(QLatin1String(phrase), QLatin1String(option)));
    return text;
}

// Finds the first free numbered name beside the file, counting from 2: "W12 Map.json" gives "W12
// Map (2).json", or "(3)" if that exists. Only the part after the last dot counts as the suffix.
// Nothing is created, so the name is not reserved.
QString MapCommand::keptName(const QString& mapFile) {
    const QFileInfo info(mapFile);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.fileName().left(info.fileName().size() - suffix.size());
    for (int n = 2;; ++n) {
        const QString name =
            info.dir().filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        if (!QFileInfo::exists(name))
            return name;
    }
}

std::optional<QString> MapCommand::keepOldMap(const QString& mapFile, QString& error) {
    const QString kept = keptName(mapFile);
    // QFile::rename does not overwrite, so if another file has taken the name since keptName
    // looked, this fails and the old map stays where it is.
    if (QFile::rename(mapFile, kept))
        return kept;
    error = QStringLiteral("Could not keep the old map %1 as %2").arg(mapFile, kept);
    return std::nullopt;
}

// The QLockFile unlocks when it is destroyed, so the caller must hold the result for as long as it
// works on the map. The advice to wait is added only when the file is busy, not for other
// failures.
std::unique_ptr<QLockFile> MapCommand::lock(const QString& mapFile, QString& error) {
    bool busy = false;
    auto lock = MapFileLock::acquire(mapFile, error, &busy);
    if (busy)
        error += QStringLiteral("; wait until it ends, or give another --map-file");
    return lock;
}

namespace {

// Renames nothing; it names the file that keeping the old map would give at this moment.
QString startAfresh(const QString& mapFile) {
    return QStringLiteral("run with --new-map to start a new map (the old file is kept as %1), "
                          "or give another --map-file")
        .arg(MapCommand::keptName(mapFile));
}

// The map in the file, when it is the map asked for and has sites to measure.
MapCommand::Prepared resume(const QString& mapFile, const MapSession& wanted) {
    // Each refusal below returns with the session unset and an error that ends in the ways to
    // start afresh.
    MapCommand::Prepared out;
    QString error;
    auto loaded = MapSession::load(mapFile, error);
    if (!loaded) {
        out.error = QStringLiteral("%1; %2").arg(error, startAfresh(mapFile));
        return out;
    }
    // The loaded sites are checked in their own right, before the comparison with the wanted map.
    if (auto problem = loaded->planProblem()) {
        out.error = QStringLiteral("The map %1 has a site the probe cannot be set down at: %2; %3")
                        .arg(mapFile, *problem, startAfresh(mapFile));
        return out;
    }
    const QStringList differences = loaded->differencesFrom(wanted);
    if (!differences.isEmpty()) {
        out.error = QStringLiteral("The map file %1 holds another map: %2; %3")
                        .arg(mapFile, differences.join(QStringLiteral("; ")), startAfresh(mapFile));
        return out;
    }
    // Must come before nextSite, so that a map whose only sites left are failed ones is taken up
    // again and not refused as complete.
    out.retried = loaded->retryFailed();
    if (!loaded->nextSite()) {
        out.error =
            QStringLiteral("The map in %1 is complete; %2").arg(mapFile, startAfresh(mapFile));
        return out;
    }
    out.session = std::move(loaded);
    out.resumed = true;
    return out;
}

} // namespace

// Checks run from the plan to the file, so a plan that cannot be used is refused before an
// existing map is looked at.
MapCommand::Prepared MapCommand::prepare(const Options& o, const ProfileSettings& settings) {
    Prepared out;
    const SampleShape shape = shapeOf(settings);
    const PlanOutcome plan = MapPlan::fromSpec(o.plan, shape, o.spec);
    if (!plan.ok()) {
        out.error = withOptionNames(plan.error);
        return out;
    }
    if (plan.sites.size() > std::size_t(MapSession::siteLimit)) {
        out.error = QStringLiteral("The plan has %1 sites; a map has at most %2, so that its file "
                                   "stays one the map can be resumed from")
                        .arg(plan.sites.size())
                        .arg(MapSession::siteLimit);
        return out;
    }
    // Built even when an old map may be resumed, because resume compares the loaded map with it.
    MapSession wanted(shape, plan.sites, settings.probeSpacing, o.direction, o.plan);
    if (auto problem = wanted.planProblem()) {
        out.error = withOptionNames(*problem);
        return out;
    }
    // An existing file is resumed unless a new map was asked for. In that case replacesOld only
    // tells the caller; the file has not been moved yet.
    if (!o.mapFile.isEmpty() && QFileInfo::exists(o.mapFile)) {
        if (!o.newMap)
            return resume(o.mapFile, wanted);
        out.replacesOld = true;
    }
    out.session = std::move(wanted);
    return out;
}

// index must be that of a site in the session.
QString MapCommand::siteLine(const MapSession& session, int index) {
    const auto& r = session.sites().at(std::size_t(index));
    const QString where = QStringLiteral("Site %1 (x = %2 mm, y = %3 mm)")
                              .arg(r.site.label, mm(r.site.x), mm(r.site.y));
    switch (r.state) {
    case MapSession::SiteState::Measured:
        // The uncertainty is printed only when it is finite; otherwise the line ends with the
        // deviation.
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
    // Leaves the switch for the shared return at the end.
    case MapSession::SiteState::Pending:
        break;
    }
    return where + QStringLiteral(": pending");
}

QStringList MapCommand::uniformityLines(const MapSession& session) {
    const Uniformity u = session.uniformity();
    // A negative index means that there is no such site, and adds nothing to the line.
    auto siteOf = [&](int i) {
        return i < 0 ? QString()
                     : QStringLiteral(" at site ") + session.sites()[std::size_t(i)].site.label;
    };
    if (u.n == 0)
        return {QStringLiteral("Sites (n): 0 (no site measured, so no mean or uniformity)")};
    QStringList lines;
    for (const Uniformity::Figure& f : u.figures()) {
        // The unit chooses the form: ohms through siFormat, percent with three decimals, and other
        // units as a bare number of six significant digits, so 0.01234567 is printed as 0.0123457.
        QString value;
        if (!std::isfinite(f.value))
            value = QStringLiteral("none (needs two sites)"); // n = 1 has no spread
        else if (f.unit == ohms)
            value = siFormat(f.value) + ohms;
        else if (f.unit == QLatin1String("%"))
            value = QString::number(f.value, 'f', 3) + QStringLiteral(" %");
        else
            value = QString::number(f.value, 'g', 6);
        QString line = QStringLiteral("%1 (%2): %3").arg(f.name, f.definition, value);
        // Matched by the figure's exact name; a renamed figure would lose its site label.
        if (f.name == QLatin1String("Minimum"))
            line += siteOf(u.minimumSite);
        if (f.name == QLatin1String("Maximum"))
            line += siteOf(u.maximumSite);
        lines << line;
    }
    return lines;
}
