// SPDX-License-Identifier: MIT
#include "measurement/uncertainty/RunUncertainty.h"

#include "measurement/files/SettingsKeys.h"
#include "measurement/results/SiFormat.h"

#include <QJsonArray>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const QString perSquare = QStringLiteral("\u03A9/square");
const QString ohmMetre = QStringLiteral("\u03A9.m");
const QString siemensPerMetre = QStringLiteral("S/m");
const double sqrt3 = std::sqrt(3.0);

// A number as a label shows it: up to six digits, "23" not "23.0", the
// decimal point under every locale.
QString text(double v) {
    return QString::number(v, 'g', 6);
}

// An input quantity shared by the three results, with its relative
// sensitivities: d ln(Rs)/dx and d ln(rho)/dx. Conductivity is 1/rho, so its
// relative sensitivity is the negative of rho's.
struct Input {
    QString name;
    QString unit;
    double value;
    double u;
    QString basis;
    double relSheet;
    double relResist;
};

// A tolerance +-a read as a rectangular distribution.
double rectangular(double halfWidth) {
    return halfWidth / sqrt3;
}

// A central difference with a step small against x; the tables' splines and
// the image sums are smooth at that scale.
double derivative(const std::function<double(double)>& f, double x) {
    const double h = x != 0 ? std::fabs(x) * 1e-4 : 1e-6;
    return (f(x + h) - f(x - h)) / (2 * h);
}

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v)
        sum += x;
    return sum / double(v.size());
}

// The sample standard deviation (divisor n - 1).
double sampleDeviation(const std::vector<double>& v) {
    const double m = mean(v);
    double squares = 0;
    for (double x : v)
        squares += (x - m) * (x - m);
    return std::sqrt(squares / double(v.size() - 1));
}

std::optional<UncertaintyComponent> repeatability(const std::vector<double>& values,
                                                  const QString& unit) {
    if (values.size() < 2)
        return std::nullopt;
    const double n = double(values.size());
    return UncertaintyComponent{QStringLiteral("Repeatability"),
                                unit,
                                mean(values),
                                sampleDeviation(values) / std::sqrt(n),
                                1.0,
                                QStringLiteral("s/\u221An, n = %1").arg(values.size()),
                                0};
}

struct Readings {
    std::vector<double> sheet, current, voltage;
};

Readings validReadings(const RunResult& r) {
    Readings out;
    for (int i = 0; i < r.sheetResistances.size(); ++i) {
        if (!std::isfinite(r.sheetResistances[i]))
            continue;
        out.sheet.push_back(r.sheetResistances[i]);
        out.current.push_back(std::fabs(r.repeatI.value(i, std::nan(""))));
        out.voltage.push_back(std::fabs(r.repeatV.value(i, std::nan(""))));
    }
    return out;
}

// A repeat's current (voltage) difference is a difference of readings on one
// range taken seconds apart. The % of reading part of the data sheet's limit is
// a gain error common to those readings, so it scales the difference as it
// scales each reading: p |dI|. The offset part is taken as independent between
// readings (it holds the zero drift and noise as well as a fixed offset, and
// the data sheet does not split them): the forward difference of two readings
// carries sqrt 2 offsets; a reversed repeat's half-difference of two such
// differences carries four readings with weight 1/2, sqrt(4/4) = 1 offset. Both
// parts are rectangular, and the gain part is common to all repeats, so the
// mean's uncertainty is that of one repeat, not divided by sqrt n.
Input readingInput(const QString& name, const QString& unit, double difference,
                   const ReadingAccuracy& a, bool reversed, int range, double relative) {
    const double offsets = reversed ? 1.0 : std::sqrt(2.0);
    const double gain = a.percentOfReading / 100.0 * difference;
    const double u = std::hypot(rectangular(gain), offsets * rectangular(a.offset));
    const QString basis = QStringLiteral("rectangular, \u00B1(%1 % of reading + %2 %3), range %4")
                              .arg(text(a.percentOfReading), text(a.offset), unit)
                              .arg(range);
    return {name, unit, difference, u, basis, relative, relative};
}

std::vector<Input> instrumentInputs(const RunResult& r, const Readings& readings,
                                    const RangeAccuracy& a) {
    const double dI = mean(readings.current);
    const double dV = mean(readings.voltage);
    const bool reversed = r.settings.options.reverseCurrent;
    const int range = r.settings.range_;
    // Rs is proportional to dV/dI.
    return {readingInput(QStringLiteral("Current reading"), QStringLiteral("A"), dI, a.current,
                         reversed, range, -1.0 / dI),
            readingInput(QStringLiteral("Voltage reading"), QStringLiteral("V"), dV, a.voltage,
                         reversed, range, 1.0 / dV)};
}

RunUncertainty::GeometricFactor defaultFactor(const RunSettings& s) {
    const QString geometry = s.geometry;
    const Correction::FactorMode mode = s.options.factorMode;
    return [geometry, mode](double spacing, double length, double width, double diameter) {
        return Correction::factorDetailed(spacing, geometry, diameter, length, width, mode).value;
    };
}

// The tolerances through the factors: Rs is proportional to F(s, sizes) Ft(s, t)
// and rho to Rs t. Each tolerance is a rectangular +-a; a zero tolerance is no
// component. Without `geometric` only the thickness is carried.
std::vector<Input> toleranceInputs(const RunResult& r,
                                   const RunUncertainty::GeometricFactor& factor, bool geometric) {
    const RunSettings& s = r.settings;
    const MeasurementOptions& o = s.options;
    const Correction::FactorMode mode = o.factorMode;
    const bool thick = s.thickness != 0;
    const double f0 = geometric ? factor(s.spacing, s.length, s.width, s.diameter) : 1.0;
    auto thickness = [&](double spacing, double t) {
        return thick ? Correction::thickFactorDetailed(spacing, t, mode).value : 1.0;
    };
    const double ft0 = thickness(s.spacing, s.thickness);

    // The sizes the geometric factor takes; each tolerance varies one of them.
    struct Sizes {
        double spacing, length, width, diameter;
    };
    const Sizes at{s.spacing, s.length, s.width, s.diameter};
    auto relative = [&](double Sizes::*size) { // d ln(F Ft)/dx
        const double geometricPart =
            derivative(
                [&](double v) {
                    Sizes moved = at;
                    moved.*size = v;
                    return factor(moved.spacing, moved.length, moved.width, moved.diameter);
                },
                at.*size) /
            f0;
        const double thicknessPart =
            size == &Sizes::spacing
                ? derivative([&](double v) { return thickness(v, s.thickness); }, s.spacing) / ft0
                : 0.0;
        return geometricPart + thicknessPart;
    };
    const bool circle = s.geometry == QLatin1String(SettingsKeys::circular);
    struct Tolerance {
        const char* name;
        double Sizes::*size;
        double halfWidth;
        bool applies;
    };
    const Tolerance tolerances[] = {
        {"Probe spacing", &Sizes::spacing, o.spacingToleranceMm, true},
        {"Sample length", &Sizes::length, o.lengthToleranceMm, !circle},
        {"Sample width", &Sizes::width, o.widthToleranceMm, !circle},
        {"Sample diameter", &Sizes::diameter, o.diameterToleranceMm, circle},
    };
    std::vector<Input> inputs;
    for (const Tolerance& t : tolerances) {
        if (t.halfWidth <= 0 || !t.applies || !geometric)
            continue;
        const double rel = relative(t.size);
        inputs.push_back({QString::fromLatin1(t.name), QStringLiteral("mm"), at.*t.size,
                          rectangular(t.halfWidth),
                          QStringLiteral("rectangular, \u00B1%1 mm").arg(text(t.halfWidth)), rel,
                          rel});
    }
    if (thick && o.thicknessToleranceUm > 0) {
        const double rel =
            derivative([&](double v) { return thickness(s.spacing, v); }, s.thickness) / ft0;
        inputs.push_back(
            {QStringLiteral("Film thickness"), QStringLiteral("m"), s.thickness,
             rectangular(o.thicknessToleranceUm * 1e-6),
             QStringLiteral("rectangular, \u00B1%1 \u00B5m").arg(text(o.thicknessToleranceUm)), rel,
             rel + 1.0 / s.thickness});
    }
    return inputs;
}

// In "Published tables" mode the published value stands for the physics: the
// difference between them, read as the half-width of a rectangular
// distribution, is the model's uncertainty (none when they agree).
std::vector<Input> modelInputs(const RunResult& r) {
    std::vector<Input> inputs;
    if (r.settings.options.factorMode != Correction::FactorMode::Published)
        return inputs;
    const std::pair<const char*, std::pair<double, double>> models[] = {
        {"Correction factor model", {r.publishedFactor, r.exactFactor}},
        {"Thickness factor model", {r.publishedThicknessFactor, r.exactThicknessFactor}},
    };
    for (const auto& [name, pair] : models) {
        const auto [published, exact] = pair;
        if (!std::isfinite(published) || !std::isfinite(exact) || published <= 0 ||
            published == exact)
            continue;
        inputs.push_back(
            {QString::fromLatin1(name), QStringLiteral("1"), published,
             std::fabs(published - exact) / sqrt3,
             QStringLiteral("|published \u2212 exact| / \u221A3, exact %1").arg(text(exact)),
             1.0 / published, 1.0 / published});
    }
    return inputs;
}

bool hasGeometricTolerance(const MeasurementOptions& o) {
    return o.spacingToleranceMm > 0 || o.lengthToleranceMm > 0 || o.widthToleranceMm > 0 ||
           o.diameterToleranceMm > 0;
}

enum class Quantity { Sheet, Resistivity, Conductivity };

double relativeOf(const Input& in, Quantity q) {
    switch (q) {
    case Quantity::Sheet:
        return in.relSheet;
    case Quantity::Resistivity:
        return in.relResist;
    case Quantity::Conductivity:
        break;
    }
    return -in.relResist;
}

// One result's components at the sample's temperature.
std::vector<UncertaintyComponent> componentsOf(const std::vector<double>& values,
                                               const QString& unit, Quantity q,
                                               const std::vector<Input>& inputs) {
    std::vector<UncertaintyComponent> out;
    if (auto c = repeatability(values, unit))
        out.push_back(*c);
    const double y = mean(values);
    for (const Input& in : inputs)
        out.push_back({in.name, in.unit, in.value, in.u, y * relativeOf(in, q), in.basis, 0});
    return out;
}

// The same result at the reference temperature: y_ref = y / d (y d for a
// conductivity), so every component's sensitivity is scaled, and the
// temperature and alpha come in.
std::vector<UncertaintyComponent> atReference(std::vector<UncertaintyComponent> components,
                                              double y, Quantity q, const TemperatureCorrection& t,
                                              const MeasurementOptions& o) {
    const bool conductivity = q == Quantity::Conductivity;
    const double scale = conductivity ? t.divisor() : 1.0 / t.divisor();
    for (auto& c : components)
        c.sensitivity *= scale;
    const double dT = t.temperatureC() - t.referenceTemperatureC();
    const double cT = conductivity ? y * t.tcrPerKelvin() : t.sensitivityToTemperature(y);
    const double cAlpha = conductivity ? y * dT : t.sensitivityToCoefficient(y);
    if (o.temperatureUncertaintyK > 0)
        components.push_back({QStringLiteral("Temperature"), QStringLiteral("\u00B0C"),
                              t.temperatureC(), o.temperatureUncertaintyK, cT,
                              QStringLiteral("standard uncertainty as entered"), 0});
    if (o.tcrUncertaintyPerKelvin > 0)
        components.push_back({QStringLiteral("Temperature coefficient"), QStringLiteral("1/K"),
                              t.tcrPerKelvin(), o.tcrUncertaintyPerKelvin, cAlpha,
                              QStringLiteral("standard uncertainty as entered"), 0});
    return components;
}

QJsonObject budgetsJson(const std::optional<UncertaintyBudget>& sheet,
                        const std::optional<UncertaintyBudget>& resistivity,
                        const std::optional<UncertaintyBudget>& conductivity) {
    QJsonObject o;
    const std::pair<const char*, const std::optional<UncertaintyBudget>*> budgets[] = {
        {"sheet_resistance", &sheet},
        {"resistivity", &resistivity},
        {"conductivity", &conductivity}};
    for (const auto& [key, budget] : budgets)
        if (*budget)
            o.insert(QString::fromLatin1(key), (*budget)->toJson());
    return o;
}

} // namespace

RunUncertainty RunUncertainty::compute(const RunResult& r,
                                       const std::optional<InstrumentAccuracy>& accuracy,
                                       GeometricFactor geometricFactor) {
    RunUncertainty out;
    const Readings readings = validReadings(r);
    if (readings.sheet.empty())
        return out;
    const RunSettings& s = r.settings;

    std::vector<Input> inputs;
    const auto range = accuracy ? accuracy->range(s.range_) : std::nullopt;
    out.accuracyEntered = range.has_value();
    if (range) {
        const auto instrument = instrumentInputs(r, readings, *range);
        inputs.insert(inputs.end(), instrument.begin(), instrument.end());
    } else {
        out.notes << accuracyNotEntered;
    }
    if (readings.sheet.size() < 2)
        out.notes << QStringLiteral("one valid repeat: no repeatability component");
    // A map site's factor comes from its position on the sample, not from the
    // centre's factor the geometry gives: without the site's own factor
    // function the spacing and size tolerances cannot be carried through it.
    const bool site = s.siteFactor > 0 && !geometricFactor;
    if (site && hasGeometricTolerance(s.options))
        out.notes << QStringLiteral("map site: the spacing and size tolerances are not carried "
                                    "through the site's factor");
    if (!geometricFactor)
        geometricFactor = defaultFactor(s);
    const auto tolerances = toleranceInputs(r, geometricFactor, !site);
    inputs.insert(inputs.end(), tolerances.begin(), tolerances.end());
    const auto models = modelInputs(r);
    inputs.insert(inputs.end(), models.begin(), models.end());

    std::vector<double> resistivities, conductivities;
    if (s.thickness != 0)
        for (double rs : readings.sheet) {
            resistivities.push_back(rs * s.thickness);
            if (rs * s.thickness != 0)
                conductivities.push_back(1.0 / (rs * s.thickness));
        }
    struct Result {
        std::optional<UncertaintyBudget>* at;
        std::optional<UncertaintyBudget>* atReference;
        const std::vector<double>* values;
        QString name;
        QString unit;
        Quantity quantity;
    };
    const Result results[] = {
        {&out.sheet, &out.sheetAtReference, &readings.sheet, QStringLiteral("sheet resistance"),
         perSquare, Quantity::Sheet},
        {&out.resistivity, &out.resistivityAtReference, &resistivities,
         QStringLiteral("resistivity"), ohmMetre, Quantity::Resistivity},
        {&out.conductivity, &out.conductivityAtReference, &conductivities,
         QStringLiteral("conductivity"), siemensPerMetre, Quantity::Conductivity},
    };
    const auto temperature = TemperatureCorrection::of(s.options);
    if (temperature && !temperature->usable())
        out.notes << QStringLiteral("the temperature coefficient gives no positive resistance "
                                    "at the reference temperature: no correction");
    if (temperature && temperature->usable())
        out.temperature = temperature;
    for (const Result& res : results) {
        if (res.values->empty())
            continue;
        const auto components = componentsOf(*res.values, res.unit, res.quantity, inputs);
        const double y = mean(*res.values);
        *res.at = UncertaintyBudget(res.name, res.unit, y, components);
        if (!out.temperature)
            continue;
        const double yRef = res.quantity == Quantity::Conductivity
                                ? out.temperature->conductivityToReference(y)
                                : out.temperature->toReference(y);
        *res.atReference = UncertaintyBudget(
            res.name, res.unit, yRef,
            atReference(components, y, res.quantity, *out.temperature, s.options));
    }
    return out;
}

QString RunUncertainty::referenceLabel() const {
    if (!temperature)
        return {};
    return QStringLiteral("at %1 \u00B0C (measured at %2 \u00B0C)")
        .arg(text(temperature->referenceTemperatureC()), text(temperature->temperatureC()));
}

QString RunUncertainty::expandedLine(const UncertaintyBudget& budget, const QStringList& notes) {
    const QString line = QStringLiteral("Expanded uncertainty (k = 2): \u00B1 %1%2")
                             .arg(siFormat(budget.expandedUncertainty()), budget.unit());
    return notes.isEmpty() ? line
                           : QStringLiteral("%1 (%2)").arg(line, notes.join(QStringLiteral("; ")));
}

QJsonObject RunUncertainty::toJson() const {
    if (empty())
        return {};
    QJsonObject o = budgetsJson(sheet, resistivity, conductivity);
    o.insert(QStringLiteral("coverage_factor"), UncertaintyBudget::coverageFactor);
    o.insert(QStringLiteral("instrument_accuracy_entered"), accuracyEntered);
    o.insert(QStringLiteral("notes"), QJsonArray::fromStringList(notes));
    if (temperature)
        o.insert(QStringLiteral("at_reference_temperature"),
                 budgetsJson(sheetAtReference, resistivityAtReference, conductivityAtReference));
    return o;
}

QJsonObject RunUncertainty::temperatureJson() const {
    if (!temperature)
        return {};
    QJsonObject o{{QStringLiteral("temperature_c"), temperature->temperatureC()},
                  {QStringLiteral("tcr_per_k"), temperature->tcrPerKelvin()},
                  {QStringLiteral("reference_temperature_c"), temperature->referenceTemperatureC()},
                  {QStringLiteral("divisor"), temperature->divisor()}};
    const std::pair<const char*, const std::optional<UncertaintyBudget>*> values[] = {
        {"sheet_resistance_ohm_sq", &sheetAtReference},
        {"resistivity_ohm_m", &resistivityAtReference},
        {"conductivity_s_m", &conductivityAtReference}};
    for (const auto& [key, budget] : values)
        if (*budget)
            o.insert(QString::fromLatin1(key), (*budget)->value());
    return o;
}
