// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"

#include <QDateTime>
#include <QPageSize>
#include <QPixmap>
#include <QStringList>
#include <utility>
#include <vector>

class QLocale;
class QPainter;

namespace views {

// A map for a report: the sample, the map's name and the date over the
// picture of the map, then the site counts and the uniformity figures; the
// PDF's later pages list every site. PDF pages are A4, or Letter where the
// locale's country uses it; the PNG is the first page at 150 dots an inch.
class MapReport {
public:
    MapReport(const MapSession& session, QString sample, QString mapName, QDateTime date);

    // "Sample", "Map", "Date", the plan and the probe; each "name: value".
    QStringList heading() const;
    // "9 sites: 8 measured, 1 skipped, 0 failed, 0 pending".
    QString siteCounts() const;
    // The uniformity figures: name and the value with its unit.
    std::vector<std::pair<QString, QString>> figures() const;
    // One line of text that says what the map shows (its text alternative).
    QString summary() const;

    static QPageSize pageSizeFor(const QLocale& locale);

    // The map's picture comes from the plot as drawn on screen.
    bool writePdf(const QString& path, const QPixmap& map, QString& error) const;
    bool writePng(const QString& path, const QPixmap& map, QString& error) const;

private:
    void paintFirstPage(QPainter& painter, const QRect& page, const QPixmap& map) const;
    // Site rows from `first` on, as many as fit; the next row to paint.
    std::size_t paintSites(QPainter& painter, const QRect& page, std::size_t first) const;

    const MapSession& session_;
    QString sample_;
    QString mapName_;
    QDateTime date_;
};

} // namespace views
