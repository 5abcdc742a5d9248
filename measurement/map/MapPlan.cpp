// SPDX-License-Identifier: MIT
#include "measurement/map/MapPlan.h"

#include "malvorin/NumberText.h"
#include "measurement/files/CsvFile.h"

#include <QRegularExpression>
#include <cmath>
#include <numbers>

namespace {

// Turns a disc pattern, a grid or a list of coordinates into numbered sites around the sample's
// centre, and checks whether the probe line fits at them. A plan written as text goes through
// fromSpec, which picks disc, grid or a CSV file; the file's rows end in fromRows. Failures come
// back as a PlanOutcome with its error set, so callers test ok() before using the sites. Making a
// plan does not check the probe line against the edge: planProblem or siteProblem has to be asked
// separately, with the probe spacing and direction.
struct Ring {
    int sites;
    double radiusFraction; // of the radius left inside the edge exclusion
};

struct DiscPattern {
    int count;
    std::vector<Ring> rings; // after the centre, from the inside out
};

// Centre, then rings; each ring's first site lies on the rotated +x axis.
const std::vector<DiscPattern>& discPatterns() {
    // Each count is the centre plus the sites of its rings, as in 49 = 1 + 8 + 16 + 24; disc
    // trusts the rings and does not compare the two. The messages in disc and fromSpec list the
    // counts as text, so a new pattern has to be added there too.
    static const std::vector<DiscPattern> patterns{
        {1, {}},
        {5, {{4, 1.0}}},
        {9, {{4, 0.5}, {4, 1.0}}},
        {13, {{4, 0.5}, {8, 1.0}}},
        {17, {{8, 0.5}, {8, 1.0}}},
        {25, {{8, 0.5}, {16, 1.0}}},
        {49, {{8, 1.0 / 3.0}, {16, 2.0 / 3.0}, {24, 1.0}}},
    };
    return patterns;
}

QString mm(double v) {
    // Sites are shown to a micrometre; -0 reads as 0.
    const double rounded = std::round(v * 1000) / 1000;
    // Twelve significant digits without trailing zeros: 45.0004 is rounded to 45 above and shown
    // as "45".
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 12);
}

PlanOutcome failure(const QString& message) {
    return {{}, message};
}

QString siteName(const MapSite& site) {
    return QStringLiteral("Site %1 (x = %2 mm, y = %3 mm)").arg(site.label, mm(site.x), mm(site.y));
}

// Gives nothing for a text that is no number and also for one that reads as infinity or NaN, so
// fromRows makes no site with such a coordinate.
std::optional<double> finiteNumber(const QString& text) {
    auto value = malvorin::parseReal(text.trimmed().toStdString());
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

} // namespace

const std::vector<int>& MapPlan::discCounts() {
    // Built from the pattern table on the first call, so the offered counts follow the table by
    // themselves.
    static const std::vector<int> counts = [] {
        std::vector<int> c;
        for (const auto& p : discPatterns())
            c.push_back(p.count);
        return c;
    }();
    return counts;
}

PlanOutcome MapPlan::disc(int count, double diameter, double edgeExclusion, double rotation) {
    const DiscPattern* pattern = nullptr;
    for (const auto& p : discPatterns())
        if (p.count == count)
            pattern = &p;
    if (!pattern)
        return failure(QStringLiteral("No disc pattern of %1 sites (patterns: 1, 5, 9, 13, 17, "
                                      "25, 49)")
                           .arg(count));
    // The radius of the outermost ring: a 100 mm disc with an exclusion of 5 mm leaves 45 mm.
    const double usable = diameter / 2 - edgeExclusion;
    // Written as negated comparisons so that NaN, for which every comparison is false, is refused
    // too.
    if (!(diameter > 0) || !(edgeExclusion >= 0) || !(usable > 0))
        return failure(QStringLiteral("The edge exclusion (%1 mm) leaves no room on a disc of "
                                      "%2 mm")
                           .arg(mm(edgeExclusion), mm(diameter)));
    PlanOutcome plan;
    plan.sites.push_back({QStringLiteral("1"), 0, 0});
    const double turn = rotation * std::numbers::pi / 180;
    for (const Ring& ring : pattern->rings) {
        for (int i = 0; i < ring.sites; ++i) {
            // Nine sites on a usable radius of 45 mm, unrotated: sites 2 to 5 lie at 22.5 mm and
            // sites 6 to 9 at 45 mm, each ring at 0, 90, 180 and 270 degrees. Site 2 is then at
            // (22.5, 0) and site 7 at (0, 45).
            const double angle = turn + 2 * std::numbers::pi * i / ring.sites;
            const double r = usable * ring.radiusFraction;
            plan.sites.push_back(
                {QString::number(plan.sites.size() + 1), r * std::cos(angle), r * std::sin(angle)});
        }
    }
    return plan;
}

PlanOutcome MapPlan::grid(int rows, int columns, double length, double width, double margin) {
    if (rows < 1 || columns < 1)
        return failure(QStringLiteral("A grid needs at least one row and one column"));
    // The margin is taken off at both ends. A span of exactly 0 is still accepted, which lets a
    // single row or column run along the middle of a narrow sample.
    const double spanX = length - 2 * margin;
    const double spanY = width - 2 * margin;
    if (!(margin >= 0) || !(spanX >= 0) || !(spanY >= 0))
        return failure(QStringLiteral("The margin (%1 mm) leaves no room on a %2 x %3 mm sample")
                           .arg(mm(margin), mm(length), mm(width)));
    // Spreads n places evenly from -span/2 to +span/2. A single place goes to the middle, which
    // also avoids dividing by n - 1 = 0. Four columns over a span of 90 mm lie at -45, -15, 15 and
    // 45.
    auto place = [](int i, int n, double span) {
        return n == 1 ? 0.0 : -span / 2 + span * i / (n - 1);
    };
    PlanOutcome plan;
    // Rows are the outer loop, so numbering runs along x first; y is negated because row 0 belongs
    // at the +y edge.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            plan.sites.push_back({QString::number(plan.sites.size() + 1), place(c, columns, spanX),
                                  -place(r, rows, spanY)});
    return plan;
}

PlanOutcome MapPlan::fromCsv(const QString& path) {
    const CsvReadResult read = CsvFile::read(path);
    if (!read.ok)
        return failure(QStringLiteral("Cannot read the site list %1: %2").arg(path, read.message));
    return fromRows(read.rows);
}

PlanOutcome MapPlan::fromSpec(const QString& spec, const SampleShape& shape,
                              const SpecOptions& options) {
    // The order of the tests decides what a text means: a whole number is a pattern, ROWSxCOLUMNS
    // a grid, and what is left a path. A site list in a file named "9" is therefore reached as
    // "./9".
    const QString text = spec.trimmed();
    bool isCount = false;
    const int count = text.toInt(&isCount);
    if (isCount) {
        if (shape.kind != SampleShape::Kind::Disc)
            return failure(QStringLiteral("The pattern %1 is for a disc; a rectangle takes a grid "
                                          "such as 3x4")
                               .arg(text));
        return disc(count, shape.diameter, options.edgeExclusion, options.rotation);
    }
    static const QRegularExpression gridForm(QStringLiteral("^(\\d+)\\s*[xX]\\s*(\\d+)$"));
    const QRegularExpressionMatch m = gridForm.match(text);
    if (m.hasMatch()) {
        if (shape.kind != SampleShape::Kind::Rectangle)
            return failure(QStringLiteral("A grid is for a rectangle; a disc takes a pattern of 1, "
                                          "5, 9, 13, 17, 25 or 49 sites"));
        // Digits too large for an int read as 0 here, and grid refuses 0 rows or columns.
        return grid(m.captured(1).toInt(), m.captured(2).toInt(), shape.length, shape.width,
                    options.margin);
    }
    return fromCsv(text);
}

PlanOutcome MapPlan::fromRows(const std::vector<QStringList>& rows) {
    PlanOutcome plan;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        if (row.isEmpty() || (row.size() == 1 && row[0].trimmed().isEmpty()))
            continue;
        const auto x = row.size() >= 2 ? finiteNumber(row[0]) : std::nullopt;
        const auto y = row.size() >= 2 ? finiteNumber(row[1]) : std::nullopt;
        if (!x || !y) {
            // Only the very first row may be a header. If a blank row comes before it, the header
            // counts as a faulty row and the whole list is refused.
            if (i == 0 && plan.sites.empty())
                continue; // a header
            return failure(QStringLiteral("Site list row %1: expected \"x mm, y mm[, label]\", "
                                          "got \"%2\"")
                               .arg(i + 1)
                               .arg(row.join(QLatin1Char(','))));
        }
        QString label = row.size() >= 3 ? row[2].trimmed() : QString();
        // Counts the sites taken so far, not the rows of the file: after a header and a blank row
        // the first site is still "1".
        if (label.isEmpty())
            label = QString::number(plan.sites.size() + 1);
        plan.sites.push_back({label, *x, *y});
    }
    if (plan.sites.empty())
        return failure(QStringLiteral("The site list holds no sites"));
    return plan;
}

std::optional<QString> MapPlan::siteProblem(const SampleShape& shape, const MapSite& site,
                                            double spacing, double direction) {
    // The site is the middle of four probes in line, one spacing apart, so the outer two lie 1.5
    // spacings to either side. With 1 mm spacing along x, a site at x = 48 on a 100 mm disc puts
    // an outer probe at 49.5, only 0.5 mm from the edge.
    const double a = direction * std::numbers::pi / 180;
    const double dx = 1.5 * spacing * std::cos(a);
    const double dy = 1.5 * spacing * std::sin(a);
    // The outer probes are the extreme points of the probe line; on a convex
    // outline they are the ones nearest the edge.
    const double nearest = std::min(shape.edgeDistance(site.x + dx, site.y + dy),
                                    shape.edgeDistance(site.x - dx, site.y - dy));
    // A distance of exactly one spacing is still accepted.
    if (nearest >= spacing)
        return std::nullopt;
    // The setting that moves a pattern's sites inwards: a disc's edge
    // exclusion, a grid's margin.
    const QString inwards = shape.kind == SampleShape::Kind::Disc
                                ? QStringLiteral("the edge exclusion")
                                : QStringLiteral("the margin");
    return QStringLiteral("%1: an outer probe would be %2 mm from the edge, closer than the probe "
                          "spacing (%3 mm); move the site inwards or increase %4")
        .arg(siteName(site), mm(nearest), mm(spacing), inwards);
}

std::optional<QString> MapPlan::planProblem(const SampleShape& shape,
                                            const std::vector<MapSite>& sites, double spacing,
                                            double direction) {
    // Stops at the first site in list order that does not fit; an empty list has no problem.
    for (const MapSite& site : sites)
        if (auto problem = siteProblem(shape, site, spacing, direction))
            return problem;
    return std::nullopt;
}
