// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/RedCurve.h"

// Hands ColouredCurve the colour it uses for both line and circles.
RedCurve::RedCurve(QCustomPlot* plot) : ColouredCurve(plot, QColor(0xAC1B2C)) {}
