// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/SampleShape.h"

// The geometric correction at one site of a map, in the program's
// normalisation: it multiplies pi/ln2 * dV/dI. Four in-line probes with the
// given spacing, centred at (x, y), the probe line at `direction` degrees from
// the x axis; current in at the first outer probe, out at the other. The edges
// are insulating, so the potential is that of the two point currents and
// their images: for a disc the image of a point at distance r from the centre
// lies at R^2/r on the same ray; for a rectangle the images repeat with
// periods 2L and 2W (the sum over one period is done in closed form). In an
// infinite sheet the factor is 1.
namespace SiteFactor {

double at(const SampleShape& shape, double x, double y, double spacing, double direction);

} // namespace SiteFactor
