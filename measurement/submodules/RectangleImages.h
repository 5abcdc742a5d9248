// SPDX-License-Identifier: MIT
#pragma once

// The geometric correction of a rectangular sample with insulating edges and
// the probes at its centre, the probe line along the length, from the method
// of images; lengths in probe spacings. A line of images across the width makes
// the potential of one source on the centre line of a strip W wide
// ln|sinh(pi d / W)|; the reflections at the two ends (mirrors at +-L/2)
// repeat every 2L along the strip.
namespace RectangleImages {

// length >= 3 (the outer probes on the sample), width > 0. The image rows are
// summed over m = -M..M with M = 4 + ceil(3 width / length), which converges
// to about 1e-13.
double factor(double length, double width);

// The limit of an infinitely long strip: ln 2 / ln(2 cosh(pi / width)).
double longStrip(double width);

// True when the ends of a strip this long change the factor by less than
// 1e-13, so that longStrip may stand for factor.
bool longEnoughForStrip(double length, double width);

} // namespace RectangleImages
