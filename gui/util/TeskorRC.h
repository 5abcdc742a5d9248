// SPDX-License-Identifier: MIT
#pragma once

class QIcon;

// The compiled artwork and style sheet live in a static library, whose
// resource tables the linker would otherwise drop; the program registers them
// once, before the application object and the splash screen exist.
namespace TeskorRC {
void qInitResources();

// The program's icon (":/teskor-icon.ico"), one object shared by every
// window that shows it; each size is decoded when drawn. Needs the
// application object.
const QIcon& windowIcon();
} // namespace TeskorRC
