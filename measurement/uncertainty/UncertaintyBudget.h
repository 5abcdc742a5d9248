// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/uncertainty/UncertaintyComponent.h"

#include <QJsonObject>
#include <QString>
#include <vector>

// The uncertainty of one result: its uncorrelated components combined by the
// law of propagation of uncertainty, u_c(y)^2 = sum (c_i u(x_i))^2, and
// expanded with the coverage factor k = 2 (about 95 % for a normal
// distribution).
class UncertaintyBudget {
public:
    static constexpr double coverageFactor = 2.0;

    UncertaintyBudget() = default;
    // quantity: e.g. "sheet resistance"; unit as the result field writes it.
    UncertaintyBudget(QString quantity, QString unit, double value,
                      std::vector<UncertaintyComponent> components);

    const QString& quantity() const { return quantity_; }
    const QString& unit() const { return unit_; }
    double value() const { return value_; }
    const std::vector<UncertaintyComponent>& components() const { return components_; }
    double combinedStandardUncertainty() const { return combined_; }
    double expandedUncertainty() const { return coverageFactor * combined_; }

    // "± 1.234 Ω/square (k = 2)", as under the result field.
    QString expandedText() const;

    QJsonObject toJson() const;

private:
    QString quantity_;
    QString unit_;
    double value_ = 0;
    std::vector<UncertaintyComponent> components_;
    double combined_ = 0;
};
