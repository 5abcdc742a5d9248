// SPDX-License-Identifier: MIT
#pragma once

// The compiled artwork and style sheet live in a static library, whose
// resource tables the linker would otherwise drop; the program registers them
// once, before the application object and the splash screen exist.
namespace TeskorRC {
void qInitResources();
} // namespace TeskorRC
