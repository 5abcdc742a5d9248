// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/RunDocument.h"

#include <QString>

namespace fpp::test {

// A completed run with every member set to a value of its own, so a member
// swapped, dropped or rounded on the way shows in a comparison. start is
// 2024-03-05 14:07:09.250 at UTC+01:00 plus minutesLater.
RunDocument completedRun(const QString& sample, const QString& operatorName, int minutesLater = 0);

// The document's JSON text, for comparing two documents member by member.
QByteArray jsonOf(const RunDocument& document);

} // namespace fpp::test
