// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"
#include "presenters/MapPresenter.h"
#include "tests/support/MappedWafer.h"

namespace fpp::test {

// The 9-site map of the mapped wafer (tests/support/MappedWafer.h) (5 mm edge exclusion, 1.27 mm
// probes), every site measured at the profile's value with a 0.1 % deviation.
MapSession measuredRadialWafer();
MapSession pendingRadialWafer();

// The instrument's part for a presenter: every site asked for reads the
// profile's value, with a 0.1 % deviation, at once.
void answerWithProfile(presenters::MapPresenter& presenter);

} // namespace fpp::test
