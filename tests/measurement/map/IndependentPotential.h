// SPDX-License-Identifier: MIT
#pragma once

#include <complex>
#include <vector>

// Two solutions of the potential of point currents in a thin sheet with
// insulating edges that share nothing with the method of images, for checking
// geometric factors against: a finite-difference solve on a rectangle and a
// Fourier-series solve on a disc. Potentials in units of I*Rs/(2 pi).
namespace IndependentPotential {

struct Current {
    std::complex<double> at; // mm, from the sample's centre
    double amount;           // +1 in, -1 out
};

// Five-point Laplacian on nodes spaced h over [-L/2, L/2] x [-W/2, W/2],
// mirrored at the edges, solved by conjugate gradients. The currents and the
// points asked for must lie on nodes. Returns the potential at each point.
std::vector<double> rectangle(double L, double W, double h, const std::vector<Current>& currents,
                              const std::vector<std::complex<double>>& points);

// The free-sheet potential plus a harmonic series r^n (A_n cos n t + B_n sin n t)
// whose radial derivative cancels the free part's at the edge, the boundary
// data sampled at many points and projected on each harmonic.
std::vector<double> disc(double R, const std::vector<Current>& currents,
                         const std::vector<std::complex<double>>& points);

} // namespace IndependentPotential
