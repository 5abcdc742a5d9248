// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <optional>

namespace views {

// Icons from the two icon fonts compiled into the views library: Material
// Design Icons 6 ("mdi6.<name>") and Phosphor bold ("ph.<name>-bold").
// The fonts are registered with the application on first use, which needs a
// QGuiApplication. An unknown name, or a font that cannot be loaded, gives a
// null QIcon, as Qt does for a missing icon file.
class IconFont {
public:
    struct Glyph {
        QString family;
        char32_t codePoint;
    };

    // The colour of icons drawn without one: a neutral dark grey that reads on
    // the light window backgrounds of the application's style.
    static QColor defaultColour() { return QColor(0x40, 0x40, 0x40); }

    static QIcon icon(const QString& name, const QColor& colour = defaultColour());

    // The code point behind a name, from the fonts' own style sheets; nullopt when unknown.
    static std::optional<char32_t> codePoint(const QString& name);

    // Font family and code point of a name, once its font is loaded.
    static std::optional<Glyph> glyph(const QString& name);

    // All names this layer knows, for checks against the fonts' style sheets.
    static QStringList names();
};

} // namespace views
