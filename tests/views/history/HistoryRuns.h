// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunDocument.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace fpp::test {

// A completed run of `sample` by `operatorName` that started at `start`,
// whose repeats gave these sheet resistances (ohm per square), with a short
// ramp of its own.
RunDocument historyRun(const QString& sample, const QString& operatorName, const QDateTime& start,
                       const std::vector<double>& sheetResistances);

// 2025-06-02 09:00 at UTC+02:00 plus `hours`.
QDateTime labTime(double hours);

} // namespace fpp::test
