// SPDX-License-Identifier: MIT
#include "measurement/results/ResultFigures.h"

#include "measurement/results/SiFormat.h"

#include <cmath>
#include <limits>

namespace {

// The units start without a space because siFormat's text already ends in a blank, a prefix or an
// exponent.
const QString plusMinus = QStringLiteral("\u00B1 ");
const QString perSquare = QStringLiteral("\u03A9/square");
const QString ohmMetre = QStringLiteral("\u03A9.m");
const QString siemensPerMetre = QStringLiteral("S/m");

struct FieldPair {
    QString result;
    QString stand;
};

FieldPair statisticsTexts(const std::vector<double>& values, const QString& unit) {
    return {siFormat(ResultFigures::mean(values)) + unit,
            plusMinus + siFormat(ResultFigures::populationStdDev(values)) + unit};
}

} // namespace

double ResultFigures::mean(const std::vector<double>& values) {
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum / static_cast<double>(values.size());
}

double ResultFigures::populationStdDev(const std::vector<double>& values) {
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    // Dividing by n gives a single finite reading a deviation of 0, not NaN; {1, 3} gives sqrt(2 /
    // 2) = 1.
    const double centre = mean(values);
    double squares = 0.0;
    for (double v : values)
        squares += (v - centre) * (v - centre);
    return std::sqrt(squares / static_cast<double>(values.size()));
}

// Starts from the placeholder texts and replaces them a pair at a time, so an early return leaves
// the later fields showing their dashes. Conductivity is averaged over the inverted readings, not
// inverted from the mean resistivity: resistivities 1 and 3 give 0.667, not 0.5.
ResultFigures ResultFigures::compute(const std::vector<double>& sheetResistances,
                                     double thickness) {
    ResultFigures figures;
    // An empty list still replaces the dashes here, with nan and the unit.
    const FieldPair sheet = statisticsTexts(sheetResistances, perSquare);
    figures.sheetResult = sheet.result;
    figures.sheetStand = sheet.stand;
    if (thickness == 0.0)
        return figures;

    std::vector<double> resistivities;
    std::vector<double> conductivities;
    for (double rs : sheetResistances) {
        // Ohms per square times metres gives ohm metres: 100 at 1e-6 m is 1e-4, shown with the
        // micro prefix as 100.
        const double rho = rs * thickness;
        resistivities.push_back(rho);
        // A zero resistivity has no conductivity; it is left out, not made inf.
        if (rho != 0.0)
            conductivities.push_back(1.0 / rho);
    }
    figures.resistivityComputed = true;
    const FieldPair resist = statisticsTexts(resistivities, ohmMetre);
    figures.resistResult = resist.result;
    figures.resistStand = resist.stand;
    if (conductivities.empty()) {
        figures.conductivityMissing = true;
        return figures;
    }
    // The divisor here is the count of nonzero resistivities, so it can be smaller than for the
    // other two quantities.
    const FieldPair conduct = statisticsTexts(conductivities, siemensPerMetre);
    figures.conductResult = conduct.result;
    figures.conductStand = conduct.stand;
    return figures;
}
