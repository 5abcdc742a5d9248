// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/GreenButton.h"

// Passes caption and parent to RegularButton, which sets cursor and key handling.
GreenButton::GreenButton(const QString& text, QWidget* parent) : RegularButton(text, parent) {}
