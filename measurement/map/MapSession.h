// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/MapPlan.h"
#include "measurement/map/SampleShape.h"
#include "measurement/map/Uniformity.h"

#include <QJsonObject>
#include <QString>
#include <limits>
#include <optional>
#include <vector>

// A map in progress: the plan, the probe head, and what each site gave.
// It is written to its file after every site, so an interrupted map resumes
// where it stopped and a crash loses at most the site being measured.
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

    Uniformity uniformity() const;

    QJsonObject toJson() const;
    static std::optional<MapSession> fromJson(const QJsonObject& json, QString& error);

    // Written whole or not at all (a temporary file renamed over the old one).
    bool save(const QString& path, QString& error) const;
    static std::optional<MapSession> load(const QString& path, QString& error);

    static QString stateName(SiteState state);

private:
    SampleShape shape_;
    double spacing_;
    double direction_;
    QString pattern_;
    std::vector<SiteResult> sites_;
};
