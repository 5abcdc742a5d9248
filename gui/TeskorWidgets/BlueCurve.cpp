// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/BlueCurve.h"

// Hands ColouredCurve the colour it uses for both line and circles.
BlueCurve::BlueCurve(QCustomPlot* plot) : ColouredCurve(plot, QColor(0x39499C)) {}
