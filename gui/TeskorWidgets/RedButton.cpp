// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/RedButton.h"

// Passes caption and parent to RegularButton, which sets cursor and key handling.
RedButton::RedButton(const QString& text, QWidget* parent) : RegularButton(text, parent) {}
