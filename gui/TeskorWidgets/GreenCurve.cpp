// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/GreenCurve.h"

// Hands ColouredCurve the colour it uses for both line and circles.
GreenCurve::GreenCurve(QCustomPlot* plot) : ColouredCurve(plot, QColor(0x009643)) {}
