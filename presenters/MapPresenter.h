// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapSession.h"

#include <QObject>
#include <QString>
#include <optional>

namespace views {
class MapView;
}

namespace presenters {

// Runs a map: holds the session and the file it is kept in, asks the window
// to measure the next site with that site's geometric factor, records what
// comes back and writes the file after every change, so an interrupted map
// resumes at its next pending site. Knows no widget except in connectView().
class MapPresenter : public QObject {
    Q_OBJECT

public:
    explicit MapPresenter(QObject* parent = nullptr);

    // A new map, kept in path (written at once). False, with problem()
    // emitted, when the file cannot be written; the map is not started.
    bool start(const MapSession& session, const QString& path);

    const MapSession* session() const { return session_ ? &*session_ : nullptr; }
    QString mapPath() const { return path_; }
    std::optional<int> nextSite() const;
    // The site asked for by measureRequested and not yet answered.
    std::optional<int> measuringSite() const { return measuring_; }
    // The site being measured had a value, which stays until a new one is
    // measured (a redo).
    bool remeasuring() const;
    // "Map complete: ..." with the uniformity figures.
    QString completionMessage() const;

    // The sample a map kept in "NAME Map.json" is of: NAME.
    static QString sampleOfMap(const QString& mapPath);

    // The view shows this presenter's map and its buttons drive it.
    void connectView(views::MapView* view);

public slots:
    // Asks for the next pending site (ignored while a site is measured).
    void measureNext();
    // The answer to measureRequested(index, ...): deviation is the
    // population standard deviation of the repeats, in ohms per square.
    void siteMeasured(int index, double sheetResistance, double deviation, int repeats);
    void siteFailed(int index, const QString& message);
    // The measurement asked for was stopped: the site stays pending.
    void cancelMeasurement();
    // Measures a site again (ignored while a site is measured): a measured
    // site keeps its value until the new one comes; a failure or a stop
    // leaves it as it was.
    void redo(int index);
    void skip(int index);
    // Continues the map kept in path. False, with problem() emitted, when it
    // cannot be read; the map shown so far stays.
    bool resume(const QString& path);

signals:
    // Measure one site with the current settings and this geometric factor
    // (the thickness factor still to be applied), then answer with
    // siteMeasured or siteFailed.
    void measureRequested(int siteIndex, double geometricFactor);
    void changed();
    // Another map from now on (begun or resumed), kept in path.
    void started(const QString& path);
    // Every site measured, skipped or failed.
    void completed(const QString& message);
    // Something the user must know (the file could not be written or read).
    void problem(const QString& message);

private:
    bool answers(int index) const;
    void adopt(MapSession session, const QString& path);
    void siteChanged();
    void save();

    std::optional<MapSession> session_;
    QString path_;
    std::optional<int> measuring_;
};

} // namespace presenters
