// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/ProfileSettings.h"

#include <QString>
#include <optional>

class SheetResistivity;

// What both front ends do between the user's inputs and a run.
namespace MeasurementSetup {

// The input checks before a run, in their order: the warning of the first
// that fails, or nothing.
std::optional<QString> inputProblem(const ProfileSettings& settings, const QString& address);

// Hands every input to the measurement through its setters, in their fixed order.
void handOver(SheetResistivity& sr, const ProfileSettings& settings, const QString& address,
              bool saveAfterMeasurement);

} // namespace MeasurementSetup
