// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

namespace views {

// The colours of the sheet-resistance map: viridis, whose lightness rises
// evenly from its dark to its light end, so equal steps of the value read as
// equal steps of colour, also in grey print and for red-green colour blind
// readers (a rainbow's bright bands suggest edges that are not there).
class MapPalette {
public:
    static QCPColorGradient viridis();
};

} // namespace views
