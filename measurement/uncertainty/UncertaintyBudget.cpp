// SPDX-License-Identifier: MIT
#include "measurement/uncertainty/UncertaintyBudget.h"

#include "measurement/results/SiFormat.h"

#include <QJsonArray>
#include <cmath>
#include <utility>

namespace {

// NaN and infinities are null in the JSON form, as everywhere in the run document.
QJsonValue number(double v) {
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Combines the components once, here; the accessors only read the outcome. A share already set in
// a passed component is overwritten.
UncertaintyBudget::UncertaintyBudget(QString quantity, QString unit, double value,
                                     std::vector<UncertaintyComponent> components)
    : quantity_(std::move(quantity)), unit_(std::move(unit)), value_(value),
      components_(std::move(components)) {
    // The sum needs a pass of its own, because a share can be worked out only against the finished
    // total. Contributions of 3 and 4 give squares = 25, a combined uncertainty of 5 and shares of
    // 0.36 and 0.64.
    double squares = 0;
    for (const auto& c : components_)
        squares += c.contribution() * c.contribution();
    combined_ = std::sqrt(squares);
    // With no components, or only zero contributions, the shares are 0 instead of the NaN of 0 /
    // 0. A NaN total also fails the comparison, so the shares are 0 while combined_ stays NaN.
    for (auto& c : components_)
        c.share = squares > 0 ? c.contribution() * c.contribution() / squares : 0.0;
}

QString UncertaintyBudget::expandedText() const {
    return QStringLiteral("\u00B1 %1%2 (k = 2)").arg(siFormat(expandedUncertainty()), unit_);
}

QJsonObject UncertaintyBudget::toJson() const {
    QJsonArray rows;
    for (const auto& c : components_)
        rows.append(
            QJsonObject{{QStringLiteral("name"), c.name},
                        {QStringLiteral("unit"), c.unit},
                        {QStringLiteral("value"), number(c.value)},
                        {QStringLiteral("standard_uncertainty"), number(c.standardUncertainty)},
                        {QStringLiteral("sensitivity"), number(c.sensitivity)},
                        {QStringLiteral("contribution"), number(c.contribution())},
                        {QStringLiteral("share"), number(c.share)},
                        {QStringLiteral("basis"), c.basis}});
    // The expanded value is written beside the two factors it is the product of, so a reader of
    // the document need not multiply.
    return QJsonObject{{QStringLiteral("quantity"), quantity_},
                       {QStringLiteral("unit"), unit_},
                       {QStringLiteral("value"), number(value_)},
                       {QStringLiteral("combined_standard_uncertainty"), number(combined_)},
                       {QStringLiteral("coverage_factor"), coverageFactor},
                       {QStringLiteral("expanded_uncertainty"), number(expandedUncertainty())},
                       {QStringLiteral("components"), rows}};
}
