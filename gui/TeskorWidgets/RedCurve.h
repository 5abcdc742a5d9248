// SPDX-License-Identifier: MIT
#pragma once

#include "gui/TeskorWidgets/ColouredCurve.h"

// The #AC1B2C curve: the applied-voltage ramp.
class RedCurve : public ColouredCurve {
    Q_OBJECT

public:
    explicit RedCurve(QCustomPlot* plot);
};
