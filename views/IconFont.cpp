// SPDX-License-Identifier: MIT
#include "IconFont.h"

#include "GlyphIconEngine.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <array>

// At file scope, outside any namespace: Q_INIT_RESOURCE declares the resource's
// init function in the enclosing namespace, and it lives in the global one.
static void initViewsResources() {
    Q_INIT_RESOURCE(fpp_views_resources);
}

namespace {

Q_LOGGING_CATEGORY(lcIconFont, "views.IconFont")

struct FontFile {
    const char* prefix; // "mdi6." or "ph."
    const char* resource;
};

constexpr std::array fontFiles{
    FontFile{"mdi6.", ":/views/fonts/materialdesignicons-webfont.ttf"},
    FontFile{"ph.", ":/views/fonts/Phosphor-Bold.ttf"},
};

struct NamedGlyph {
    const char* name;
    char32_t codePoint;
};

// Code points as the packages' style sheets give them
// (@mdi/font 6.9.96 css/materialdesignicons.css, @phosphor-icons/web 2.1 src/bold/style.css).
constexpr std::array glyphTable{
    NamedGlyph{"mdi6.refresh", 0xF0450},
    NamedGlyph{"mdi6.close-thick", 0xF1398},
    NamedGlyph{"mdi6.help-circle-outline", 0xF0625},
    NamedGlyph{"mdi6.note-text-outline", 0xF11D7},
    NamedGlyph{"mdi6.information-outline", 0xF02FD},
    NamedGlyph{"ph.arrows-clockwise-bold", 0xE094},
};

// Font family per prefix, loaded once; an empty family means the font failed to load.
const QHash<QString, QString>& loadedFamilies() {
    static const QHash<QString, QString> families = [] {
        initViewsResources();
        QHash<QString, QString> result;
        for (const FontFile& font : fontFiles) {
            QFile file(QString::fromLatin1(font.resource));
            const int id = file.open(QIODevice::ReadOnly)
                               ? QFontDatabase::addApplicationFontFromData(file.readAll())
                               : -1;
            const QStringList names = QFontDatabase::applicationFontFamilies(id);
            if (names.isEmpty()) {
                qCWarning(lcIconFont) << "icon font not available:" << font.resource;
            }
            result.insert(QString::fromLatin1(font.prefix), names.value(0));
        }
        return result;
    }();
    return families;
}

QString prefixOf(const QString& name) {
    return name.left(name.indexOf(QLatin1Char('.')) + 1);
}

} // namespace

namespace views {

std::optional<char32_t> IconFont::codePoint(const QString& name) {
    for (const NamedGlyph& glyph : glyphTable) {
        if (name == QLatin1String(glyph.name)) {
            return glyph.codePoint;
        }
    }
    return std::nullopt;
}

std::optional<IconFont::Glyph> IconFont::glyph(const QString& name) {
    const std::optional<char32_t> point = codePoint(name);
    if (!point || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return std::nullopt; // fonts can only be registered with a running QGuiApplication
    }
    const QString family = loadedFamilies().value(prefixOf(name));
    if (!point || family.isEmpty()) {
        return std::nullopt;
    }
    return Glyph{family, *point};
}

QIcon IconFont::icon(const QString& name, const QColor& colour) {
    const std::optional<Glyph> found = glyph(name);
    if (!found) {
        return QIcon();
    }
    return QIcon(new GlyphIconEngine(found->family, found->codePoint, colour));
}

QStringList IconFont::names() {
    QStringList result;
    for (const NamedGlyph& glyph : glyphTable) {
        result.append(QString::fromLatin1(glyph.name));
    }
    return result;
}

} // namespace views
