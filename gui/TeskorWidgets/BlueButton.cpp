// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/BlueButton.h"

// Passes caption and parent to RegularButton, which sets cursor and key handling.
BlueButton::BlueButton(const QString& text, QWidget* parent) : RegularButton(text, parent) {}
