// SPDX-License-Identifier: MIT
#include "measurement/uncertainty/UncertaintyComponent.h"

#include <cmath>

// Takes the sensitivity's magnitude, so a falling dependence still contributes positively: -2 with
// 0.1 gives 0.2.
double UncertaintyComponent::contribution() const {
    return std::fabs(sensitivity) * standardUncertainty;
}
