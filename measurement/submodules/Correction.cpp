// SPDX-License-Identifier: MIT
#include "measurement/submodules/Correction.h"

#include "measurement/submodules/NotAKnotSpline.h"
#include "measurement/submodules/RectangleImages.h"
#include "measurement/submodules/ThicknessSeries.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace Correction {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// One cell of the rectangle tables: absent, a constant b, or a * r + b with
// the sample's aspect ratio r.
struct Entry {
    bool present;
    double a;
    double b;
};
constexpr Entry none{false, 0.0, 0.0};
constexpr Entry value(double b) {
    return {true, 0.0, b};
}
constexpr Entry linear(double a, double b) {
    return {true, a, b};
}

// Columns, in the order the aspect ratio is tested: r = 1; 1 < r < 2; r = 2;
// 2 < r < 3; r = 3; 3 < r < 4; r >= 4. The linear columns are taken as
// published, not reconciled with their neighbours.
constexpr std::size_t columnCount = 7;
struct TableRow {
    double w;
    std::array<Entry, columnCount> columns;
};

// clang-format off
constexpr std::array<TableRow, 14> rectangleTable{{
    {1.0,  {none, none, none, none, value(0.2204), linear(0.0001, 0.2201), value(0.2205)}},
    {1.25, {none, none, none, none, value(0.2751), value(0.2751), value(0.2751)}},
    {1.5,  {none, none, value(0.3263), linear(0.0023, 0.3217), value(0.3286), value(0.3286), value(0.3286)}},
    {1.75, {none, none, value(0.3794), linear(0.0009, 0.3776), value(0.3803), value(0.3803), value(0.3803)}},
    {2.0,  {none, none, value(0.4292), linear(0.0005, 0.4282), value(0.4297), value(0.4297), value(0.4297)}},
    {2.5,  {none, none, value(0.5192), linear(0.0002, 0.5188), value(0.5194), value(0.5194), value(0.5194)}},
    {3.0,  {value(0.5422), linear(0.0535, 0.4887), value(0.5957), linear(0.0001, 0.5955), value(0.5958), value(0.5958), value(0.5958)}},
    {4.0,  {value(0.687), linear(0.0245, 0.6625), value(0.7115), value(0.7115), value(0.7115), value(0.7115), value(0.7115)}},
    {5.0,  {value(0.7744), linear(0.0147, 0.7593), value(0.7887), value(0.7887), value(0.7887), value(0.7887), value(0.7887)}},
    {7.5,  {value(0.8846), linear(0.0059, 0.8787), value(0.8905), value(0.8905), value(0.8905), value(0.8905), value(0.8905)}},
    {10.0, {value(0.9313), linear(0.0032, 0.9281), value(0.9345), value(0.9345), value(0.9345), value(0.9345), value(0.9345)}},
    {15.0, {value(0.9682), linear(0.0014, 0.9668), value(0.9696), value(0.9696), value(0.9696), value(0.9696), value(0.9696)}},
    {20.0, {value(0.9822), linear(0.0008, 0.9814), value(0.983), value(0.983), value(0.983), value(0.983), value(0.983)}},
    {40.0, {value(0.9955), linear(0.0002, 0.9953), value(0.9957), value(0.9957), value(0.9957), value(0.9957), value(0.9957)}},
}};

// Thickness correction against k = thickness / spacing.
constexpr std::array<std::array<double, 2>, 16> thicknessTable{{
    {0.4, 0.9995},    {0.5, 0.9974},    {0.5555, 0.9948}, {0.625, 0.9898},
    {0.7143, 0.9798}, {0.8333, 0.96},   {1.0, 0.9214},    {1.1111, 0.8907},
    {1.25, 0.849},    {1.4286, 0.7938}, {1.6666, 0.7225}, {2.0, 0.6336},
    {2.5, 0.5276},    {3.3333, 0.4067}, {5, 0.2753},      {10, 0.1385},
}};
// clang-format on

// The column for an aspect ratio, or -1 when none applies (below 1, NaN). Exact
// comparisons: 6.6 / 2.2 = 2.9999999999999996 belongs to 2 < r < 3.
int columnFor(double r) {
    if (r == 1.0)
        return 0;
    if (1.0 < r && r < 2.0)
        return 1;
    if (r == 2.0)
        return 2;
    if (2.0 < r && r < 3.0)
        return 3;
    if (r == 3.0)
        return 4;
    if (3.0 < r && r < 4.0)
        return 5;
    if (r >= 4.0)
        return 6;
    return -1;
}

double entryValue(const Entry& entry, double r) {
    return entry.a == 0.0 ? entry.b : entry.a * r + entry.b;
}

// The rectangle outside the published tables, lengths in spacings.
CorrectionValue imagesFactor(double length, double width) {
    const double f = RectangleImages::longEnoughForStrip(length, width)
                         ? RectangleImages::longStrip(width)
                         : RectangleImages::factor(length, width);
    return {f, false, Source::BeyondTable};
}

// The tables' spline inside the column's span of widths; the image formula
// below its first width (the spline would be continued there) and for aspect
// ratios no column covers (below 1). r is the aspect ratio as the millimetres
// give it: 6.6 / 2.2 belongs to 2 < r < 3 even though 3 / 1 would not. The
// columns published as a * r + b (1 < r < 2, 2 < r < 3) are taken as written:
// they stand up to 4.9 % off the physics (4 x 3 spacings: 0.5601 against
// 0.5891), which the disagreement note says and Exact mode avoids.
CorrectionValue rectangleFactor(double r, double length, double width) {
    const int column = columnFor(r);
    if (column < 0)
        return std::isnan(r) ? CorrectionValue{notANumber, false, Source::BeyondTable}
                             : imagesFactor(length, width);
    std::vector<double> xs;
    std::vector<double> ys;
    for (const TableRow& row : rectangleTable) {
        const Entry& entry = row.columns[static_cast<std::size_t>(column)];
        if (!entry.present)
            continue;
        xs.push_back(row.w);
        ys.push_back(entryValue(entry, r));
    }
    if (width < xs.front() || width > xs.back())
        return imagesFactor(length, width);
    return {NotAKnotSpline(std::move(xs), std::move(ys))(width), false, Source::Table};
}

double circleFactor(double q) {
    const double ln2 = std::log(2.0);
    return ln2 / (ln2 + std::log(q + 3.0) - std::log(q - 3.0));
}

// The outer probes, 1.5 spacings either side of the centre, lie off a sample
// shorter than 3 spacings along the probe line. The slack keeps a size entered
// as exactly three spacings (3.81 mm at 1.27 mm) on the sample whatever the
// rounding of the division.
bool outerProbesOff(double sizeInSpacings) {
    return sizeInSpacings < 3.0 * (1.0 - 1e-9);
}

QString millimetres(double mm) {
    return QString::number(mm, 'g', 6);
}

QString offSampleWarning(const QString& size, const QString& remedy, double spacing) {
    return QStringLiteral("The outer probes lie outside the sample: the sample %1 must be at "
                          "least 3 probe spacings (%2 mm); use %3 or a smaller probe spacing")
        .arg(size, millimetres(3.0 * spacing), remedy);
}

// How the message line names the formula behind a factor beyond the tables.
// method follows "computed", name stands as a subject.
struct NoteMethod {
    const char* which;
    const char* method;
    const char* name;
};
constexpr std::array<NoteMethod, 2> noteMethods{{
    {"Correction factor", "by the method of images", "the method of images"},
    {"Thickness correction factor", "from the thick-film series", "the thick-film series"},
}};

const NoteMethod* noteMethodFor(const QString& which) {
    for (const NoteMethod& entry : noteMethods) {
        if (which == QLatin1String(entry.which))
            return &entry;
    }
    return nullptr;
}

QString methodFor(const QString& which) {
    const NoteMethod* entry = noteMethodFor(which);
    return entry ? QString::fromLatin1(entry->method) : QStringLiteral("by a formula");
}

QString methodNameFor(const QString& which) {
    const NoteMethod* entry = noteMethodFor(which);
    return entry ? QString::fromLatin1(entry->name) : QStringLiteral("the formula");
}

// One decimal with its sign: "−4.9", "+0.2".
QString signedPercent(double fraction) {
    QString text = QString::number(100.0 * fraction, 'f', 1);
    if (text.startsWith(QLatin1Char('-')))
        return text.replace(0, 1, QChar(0x2212));
    return text.prepend(QLatin1Char('+'));
}

} // namespace

CorrectionValue factorDetailed(double separation, const QString& geometry, double diameter,
                               double length, double width, FactorMode mode) {
    if (geometry == QLatin1String("Circular")) {
        if (outerProbesOff(diameter / separation))
            return {notANumber, false, Source::Formula};
        const double q = (diameter * diameter) / (separation * separation);
        return {circleFactor(q), false, Source::Formula};
    }
    if (geometry != QLatin1String("Rectangular"))
        return {notANumber, false, Source::Formula};
    const double l = length / separation;
    if (outerProbesOff(l))
        return {notANumber, false, Source::BeyondTable};
    const double w = width / separation;
    if (mode == FactorMode::Exact)
        return {imagesFactor(l, w).value, false, Source::Formula};
    // More than 40 spacings wide counts as infinite; at exactly 40 the table
    // still applies and gives its last value.
    if (w > 40.0)
        return {1.0, true, Source::Rule};
    return rectangleFactor(length / width, l, w);
}

double factor(double separation, const QString& geometry, double diameter, double length,
              double width, FactorMode mode) {
    return factorDetailed(separation, geometry, diameter, length, width, mode).value;
}

CorrectionValue thickFactorDetailed(double spacing, double thickness, FactorMode mode) {
    const double k = thickness / (spacing * 0.001);
    if (mode == FactorMode::Exact)
        return {k > 0.0 ? ThicknessSeries::factor(k) : notANumber, false, Source::Formula};
    if (k < 0.4)
        return {1.0, true, Source::Rule};
    // Above t/s = 5 the spline through the table's last interval departs from
    // the physics (by a fifth near 8.5, and it turns negative past 11.6); the
    // series holds for any thickness and meets the table at 5 within 4e-5.
    if (!(k <= 5.0))
        return {ThicknessSeries::factor(k), false, Source::BeyondTable};
    // At k == 0.4 exactly the table is used: its first point is (0.4, 0.9995),
    // so the factor is continuous from the table side there. The thin-film
    // rule (factor 1) applies only strictly below 0.4.
    std::vector<double> xs;
    std::vector<double> ys;
    for (const auto& point : thicknessTable) {
        xs.push_back(point[0]);
        ys.push_back(point[1]);
    }
    return {NotAKnotSpline(std::move(xs), std::move(ys))(k), false, Source::Table};
}

double thickFactor(double spacing, double thickness, FactorMode mode) {
    return thickFactorDetailed(spacing, thickness, mode).value;
}

QString sourceName(Source source) {
    switch (source) {
    case Source::Table:
        return QStringLiteral("table");
    case Source::Formula:
        return QStringLiteral("formula");
    case Source::BeyondTable:
        return QStringLiteral("formula beyond the table");
    case Source::Rule:
        return QStringLiteral("rule");
    }
    return QString();
}

std::optional<QString> beyondTableNote(const QString& which, const CorrectionValue& value) {
    if (value.source != Source::BeyondTable || !usable(value.value))
        return std::nullopt;
    return QStringLiteral("%1 %2 computed %3 beyond the published table")
        .arg(which, QString::number(value.value, 'f', 4), methodFor(which));
}

std::optional<QString> disagreementNote(const QString& which, const CorrectionValue& published,
                                        const CorrectionValue& exact, const QString& remedy) {
    if (published.source != Source::Table || !usable(published.value) || !usable(exact.value))
        return std::nullopt;
    const double relative = published.value / exact.value - 1.0;
    if (!(std::fabs(relative) > disagreementLimit))
        return std::nullopt;
    return QStringLiteral("the published table gives %1 here; %2 gives %3 (%4 %); %5")
        .arg(QString::number(published.value, 'f', 4), methodNameFor(which),
             QString::number(exact.value, 'f', 4), signedPercent(relative), remedy);
}

std::optional<QString> geometryProblem(double spacing, const QString& geometry, double diameter,
                                       double length, double width) {
    Q_UNUSED(width);
    if (geometry == QLatin1String("Rectangular") && outerProbesOff(length / spacing))
        return offSampleWarning(QStringLiteral("length"), QStringLiteral("a longer sample"),
                                spacing);
    if (geometry == QLatin1String("Circular") && outerProbesOff(diameter / spacing))
        return offSampleWarning(QStringLiteral("diameter"), QStringLiteral("a larger sample"),
                                spacing);
    return std::nullopt;
}

bool usable(double f) {
    return std::isfinite(f) && f > 0.0;
}

} // namespace Correction
