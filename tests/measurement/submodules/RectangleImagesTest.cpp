// SPDX-License-Identifier: MIT
#include "measurement/submodules/RectangleImages.h"

#include "IndependentPhysics.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Rectangle factors, length along the probe line x width, in spacings.
struct Reference {
    double length;
    double width;
    double factor;
};
constexpr Reference references[] = {
    {3, 3, 0.541919},     {5, 5, 0.774376},      {10, 10, 0.931261},    {20, 20, 0.981779},
    {4, 3, 0.589053},     {3, 2, 0.418718},      {3.75, 1.5, 0.328492}, {3, 1, 0.220374},
    {3.5, 0.5, 0.110318}, {120, 0.2, 0.0441271},
};

// The image sum against the reference and against the expansion in cosine
// modes, a representation with nothing in common with the images.
TEST(RectangleImages, MatchesTheReferenceAndTheModeExpansion) {
    for (const auto& r : references) {
        const double modes = IndependentPhysics::rectangleFactor(r.length, r.width);
        EXPECT_NEAR(modes / r.factor, 1.0, 1e-5) << r.length << " x " << r.width;
        EXPECT_NEAR(RectangleImages::factor(r.length, r.width) / modes, 1.0, 1e-12)
            << r.length << " x " << r.width;
    }
}

// Wide against long, short against the outer probes at the very edge: the
// number of image rows follows W / L, so these are the cases a fixed count misses.
TEST(RectangleImages, ConvergesForWideShortAndEdgeSamples) {
    const struct {
        double length;
        double width;
    } cases[] = {{3, 40}, {3.2, 40}, {3, 0.2}, {3.001, 13}, {8, 40}, {40, 40}, {4.5, 0.7}};
    for (const auto& c : cases) {
        const double images = RectangleImages::factor(c.length, c.width);
        EXPECT_NEAR(images / IndependentPhysics::rectangleFactor(c.length, c.width), 1.0, 1e-11)
            << c.length << " x " << c.width;
    }
}

// The long-strip formula is the limit of the image sum; where the code switches
// to it the two agree to rounding, and far along the strip the modes agree too.
TEST(RectangleImages, LongStripIsTheLimitOfTheImages) {
    for (double width : {0.2, 0.5, 1.0, 3.0, 10.0, 40.0}) {
        const double lastImages = 3.0 + 5.999 * width;
        ASSERT_FALSE(RectangleImages::longEnoughForStrip(lastImages, width));
        ASSERT_TRUE(RectangleImages::longEnoughForStrip(3.0 + 6.001 * width, width));
        const double strip = RectangleImages::longStrip(width);
        EXPECT_NEAR(RectangleImages::factor(lastImages, width) / strip, 1.0, 1e-13) << width;
        EXPECT_NEAR(IndependentPhysics::rectangleFactor(1e4, width) / strip, 1.0, 1e-12) << width;
    }
}

TEST(RectangleImages, StripOfTinyWidthStaysFinite) {
    // 1 mm wide under 5 mm probes is w = 0.2; far narrower must not overflow.
    for (double width : {0.2, 0.05, 0.01}) {
        const double f = RectangleImages::longStrip(width);
        EXPECT_TRUE(std::isfinite(f) && f > 0.0);
        EXPECT_NEAR(f / (std::log(2.0) * width / std::numbers::pi), 1.0, 1e-9); // ln 2 / (pi / w)
    }
    const double images = RectangleImages::factor(3.5, 0.05);
    EXPECT_TRUE(std::isfinite(images) && images > 0.0);
}

} // namespace
