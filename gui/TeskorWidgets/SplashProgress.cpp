// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/SplashProgress.h"

// Only forwards the parent; QProgressBar's default range and value remain.
SplashProgress::SplashProgress(QWidget* parent) : QProgressBar(parent) {}
