// SPDX-License-Identifier: MIT
#include "presenters/RecentMaps.h"

#include <QFileInfo>
#include <QSettings>

namespace presenters {

namespace {
// Keeps the paths as one settings value, which add() rewrites whole from what list() returns.
const QString group = QStringLiteral("map");
const QString key = QStringLiteral("recent");

QStringList stored() {
    QSettings settings;
    settings.beginGroup(group);
    return settings.value(key).toStringList();
}
} // namespace

QStringList RecentMaps::list() {
    QStringList existing;
    // Missing files are skipped here but stay stored until the next add() writes the filtered
    // list.
    for (const QString& path : stored())
        if (QFileInfo(path).isFile())
            existing << path;
    return existing;
}

void RecentMaps::add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = list();
    // Removing first moves a known path to the front without duplicating it: adding B to A, B
    // gives B, A.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    while (paths.size() > kept)
        paths.removeLast();
    QSettings settings;
    settings.beginGroup(group);
    settings.setValue(key, paths);
}

} // namespace presenters
