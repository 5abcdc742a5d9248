// SPDX-License-Identifier: MIT
#include "views/map/MapPalette.h"

namespace views {

namespace {

// Ten evenly spaced stops of viridis, from its low end.
constexpr QRgb viridisStops[] = {0x440154, 0x482878, 0x3e4a89, 0x31688e, 0x26828e,
                                 0x1f9e89, 0x35b779, 0x6dcd59, 0xb4de2c, 0xfde725};

} // namespace

QCPColorGradient MapPalette::viridis() {
    QCPColorGradient gradient;
    QMap<double, QColor> stops;
    constexpr int n = int(sizeof viridisStops / sizeof viridisStops[0]);
    for (int i = 0; i < n; ++i)
        stops.insert(double(i) / (n - 1), QColor(viridisStops[i]));
    gradient.setColorStops(stops);
    gradient.setColorInterpolation(QCPColorGradient::ciRGB);
    gradient.setLevelCount(350);
    gradient.setNanHandling(QCPColorGradient::nhTransparent);
    return gradient;
}

} // namespace views
