// SPDX-License-Identifier: MIT
#pragma once

// The thickness correction of a layer with insulating top and bottom faces,
// from the image series of the point sources between the two faces. With
// k = thickness / spacing, in the normalisation of the sheet-resistance formula
// (the factor multiplies pi / ln 2 * dV / dI):
//   F(k) = ln 2 / (k * [1/2 + 2 sum_{n>=1} (1/sqrt(1 + (2nk)^2) - 1/sqrt(4 + (2nk)^2))]).
namespace ThicknessSeries {

// k > 0; relative error below 1e-8 for k >= 1, below 1e-10 for k >= 5 and
// below 1e-6 for thinner layers. Positive and decreasing in k; for
// large k it tends to 2 ln 2 / k, the bulk limit.
double factor(double k);

} // namespace ThicknessSeries
