// SPDX-License-Identifier: MIT
#pragma once

class QIcon;
class QImage;
class QString;

// The compiled artwork and style sheet live in a static library, whose
// resource tables the linker would otherwise drop; the program registers them
// once, before the application object and the splash screen exist.
namespace TeskorRC {
void qInitResources();

// The program's icon (":/teskor-icon.ico"), one object shared by every
// window that shows it; each size is decoded when drawn. Needs the
// application object.
const QIcon& windowIcon();

// A PNG of the artwork, read by Qt's own PNG reader: reading it by name would
// first ask every image-format plugin whether it knows the file (loading
// each, and the SVG library with them) before the built-in reader. Null when
// the file cannot be read.
QImage png(const QString& path);
// An icon of a PNG and, where there is one, its "@2x" copy for dense screens
// (QIcon picks the size it draws), both read as png() reads them.
QIcon pngIcon(const QString& path);
} // namespace TeskorRC
