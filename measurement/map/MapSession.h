// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapPlan.h"
#include "measurement/map/SampleShape.h"
#include "measurement/map/Uniformity.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>
#include <vector>

// A map in progress: the plan, the probe head, and what each site gave.
// Its file is the whole map as a JSON document; while a map is measured,
// every site's outcome is appended to it as a record of one line (synced),
// so an interrupted map resumes where it stopped, a crash loses at most the
// site being measured, and a site costs the same at site 6000 as at site 1.
// Writing the whole map again (save) folds the records in.
class MapSession {
public:
    enum class SiteState { Pending, Measured, Skipped, Failed };

    struct SiteResult {
        MapSite site;
        double factor = 1; // geometric factor at the site (without thickness)
        SiteState state = SiteState::Pending;
        double sheetResistance = 0; // ohms per square, when measured
        double deviation = 0;       // population standard deviation of the repeats
        int repeats = 0;
        // The expanded uncertainty (k = 2) of sheetResistance; NaN: not known.
        double expandedUncertainty = std::numeric_limits<double>::quiet_NaN();
        QString message; // why it failed, when it did
    };

    // Every site's factor is computed here; planProblem() tells whether the
    // probe fits at every site.
    MapSession(const SampleShape& shape, const std::vector<MapSite>& sites, double spacing,
               double direction, QString patternName);

    const SampleShape& shape() const { return shape_; }
    double spacing() const { return spacing_; }
    double direction() const { return direction_; }
    const QString& patternName() const { return pattern_; }
    // Names this map for the run documents of its sites; kept in its file.
    const QString& id() const { return id_; }

    // A map file holds at most this many sites: at about 300 bytes a site
    // (3 MiB, and at most twice as much again for the records of a run) such
    // a map stays inside the largest file load() reads, and at half a minute
    // a site it is already three days of measuring. save() refuses a map
    // over a quarter of that file, whatever its sites' labels.
    static constexpr int siteLimit = 10000;
    // The largest map file load() reads.
    static constexpr qint64 largestFile = 16 * 1024 * 1024;

    // What makes `wanted` another map than this one, one phrase each (the
    // sample, the probe spacing and direction, the plan's sites); empty
    // when it is the same map.
    QStringList differencesFrom(const MapSession& wanted) const;
    const std::vector<SiteResult>& sites() const { return sites_; }

    std::optional<QString> planProblem() const;

    // The first site still to measure, if any.
    std::optional<int> nextSite() const;
    // "Place the probe at site k of N (x = ... mm, y = ... mm)".
    QString placeInstruction(int index) const;

    void recordMeasured(int index, double sheetResistance, double deviation, int repeats,
                        double expandedUncertainty = std::numeric_limits<double>::quiet_NaN());
    void recordFailed(int index, const QString& message);
    void skip(int index);
    // Measure the site again: it becomes pending, its old value dropped.
    void redo(int index);
    // Every failed site pending again; how many there were.
    int retryFailed();

    Uniformity uniformity() const;

    QJsonObject toJson() const;
    static std::optional<MapSession> fromJson(const QJsonObject& json, QString& error);

    // Written whole or not at all (a temporary file renamed over the old one).
    bool save(const QString& path, QString& error) const;
    // Appends site `index` as it stands now to the file save() wrote, and
    // syncs it to the disk.
    bool appendSite(const QString& path, int index, QString& error) const;
    static std::optional<MapSession> load(const QString& path, QString& error);

    static QString stateName(SiteState state);

private:
    QJsonObject siteJson(int index) const;
    bool applyRecord(const QJsonObject& record);

    SampleShape shape_;
    double spacing_;
    double direction_;
    QString pattern_;
    QString id_;
    std::vector<SiteResult> sites_;
};
