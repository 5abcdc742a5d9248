// SPDX-License-Identifier: MIT
#pragma once

#include "gui/TeskorWidgets/ColouredCurve.h"

// The #009643 curve: the sheet resistance of each repeat.
class GreenCurve : public ColouredCurve {
    Q_OBJECT

public:
    explicit GreenCurve(QCustomPlot* plot);
};
