// SPDX-License-Identifier: MIT
#pragma once

// The layout with the full definitions of the widget classes its members
// use, for the window's handlers that read and change them.
#include "gui/MainLayout.h"
#include "gui/TeskorWidgets/BlueButton.h"
#include "gui/TeskorWidgets/BlueCurve.h"
#include "gui/TeskorWidgets/DeleteButton.h"
#include "gui/TeskorWidgets/DirectoryLine.h"
#include "gui/TeskorWidgets/ErrorLine.h"
#include "gui/TeskorWidgets/GreenButton.h"
#include "gui/TeskorWidgets/GreenCurve.h"
#include "gui/TeskorWidgets/InfoButton.h"
#include "gui/TeskorWidgets/MessageText.h"
#include "gui/TeskorWidgets/OSRComboBox.h"
#include "gui/TeskorWidgets/RangeGuard.h"
#include "gui/TeskorWidgets/RedButton.h"
#include "gui/TeskorWidgets/RedCurve.h"
#include "gui/TeskorWidgets/RefreshButton.h"
#include "gui/TeskorWidgets/ResultLabel.h"
#include "gui/TeskorWidgets/SaveLine.h"
#include "gui/TeskorWidgets/SizeSpinBox.h"
#include "gui/TeskorWidgets/StDevLabel.h"
#include "gui/TeskorWidgets/VoltSpinBox.h"
#include "gui/TeskorWidgets/WhitePlot.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
