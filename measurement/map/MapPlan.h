// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/map/SampleShape.h"

#include <QString>
#include <optional>
#include <vector>

// One place on the sample where the probe is set down, in millimetres from
// the sample's centre.
struct MapSite {
    QString label;
    double x = 0;
    double y = 0;
};

// A list of sites, or why there is none.
struct PlanOutcome {
    std::vector<MapSite> sites;
    QString error; // empty when the plan was made
    bool ok() const { return error.isEmpty(); }
};

// The sites of a map: the usual disc patterns (centre, then rings from the
// inside out), a grid over a rectangle, or a list read from a CSV file.
class MapPlan {
public:
    // Site counts of the disc patterns.
    static const std::vector<int>& discCounts();

    // count sites on a disc of the given diameter; the outer ring lies
    // edgeExclusion inside the edge; rotation turns every ring (degrees,
    // counter-clockwise, first site of each ring on the +x axis at 0).
    static PlanOutcome disc(int count, double diameter, double edgeExclusion, double rotation);

    // rows x columns over a rectangle (length along x, width along y), the
    // outermost sites margin inside the edges; rows from +y down, columns
    // from -x to the right.
    static PlanOutcome grid(int rows, int columns, double length, double width, double margin);

    // "x mm, y mm[, label]" per row; a first row that is not numeric is a
    // header. Sites without a label are numbered by their row.
    static PlanOutcome fromCsv(const QString& path);

    // A plan as a user writes it: a disc pattern's site count ("9"), a grid
    // "ROWSxCOLUMNS" ("3x4"), or the path of a site list. A pattern must fit
    // the shape: disc patterns need a disc, grids a rectangle.
    struct SpecOptions {
        double edgeExclusion = 5; // mm, disc patterns
        double rotation = 0;      // degrees, disc patterns
        double margin = 5;        // mm, grids
    };
    static PlanOutcome fromSpec(const QString& spec, const SampleShape& shape,
                                const SpecOptions& options);
    static PlanOutcome fromRows(const std::vector<QStringList>& rows);

    // Why the four probes cannot be set down at this site: an outer probe
    // closer to the edge than one probe spacing. direction: angle of the
    // probe line against the x axis, in degrees.
    static std::optional<QString> siteProblem(const SampleShape& shape, const MapSite& site,
                                              double spacing, double direction);
    // The first site with a problem, if any.
    static std::optional<QString> planProblem(const SampleShape& shape,
                                              const std::vector<MapSite>& sites, double spacing,
                                              double direction);
};
