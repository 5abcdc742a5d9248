// SPDX-License-Identifier: MIT
#pragma once

#include "gui/TeskorWidgets/ColouredCurve.h"

// The #39499C curve: the inner voltage against the applied current.
class BlueCurve : public ColouredCurve {
    Q_OBJECT

public:
    explicit BlueCurve(QCustomPlot* plot);
};
