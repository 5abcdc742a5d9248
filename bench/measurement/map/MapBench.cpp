// SPDX-License-Identifier: MIT
// What one site of a map costs as the map grows: the map file's record and
// the site's run-document reference at the first and the last sites of a
// small and a large map, against a bare synced append of the same size
// measured in the same process (the floor of a record that survives a
// crash). Sites are "measured" at once, so only the map's own work counts.
#include "measurement/catalogue/RunDocumentBuilder.h"
#include "measurement/files/FileSync.h"
#include "measurement/map/MapRun.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// count sites on a square grid inside a 300 mm wafer.
MapSession wafer(int count) {
    std::vector<MapSite> sites;
    const int side = int(std::ceil(std::sqrt(double(count))));
    const double pitch = 200.0 / side;
    for (int i = 0; i < count; ++i)
        sites.push_back(
            {QString::number(i + 1), -100 + pitch * (i % side), -100 + pitch * (i / side)});
    return MapSession(SampleShape::disc(300), sites, 1.27, 0, QStringLiteral("grid"));
}

struct Figures {
    double firstMs, lastMs;      // median per site over the first and last `window` sites
    qsizetype firstRef, lastRef; // bytes of the run document's map part
    qint64 fileBytes;            // the map file at the end
};

Figures measure(int count, const QString& folder) {
    MapSession map = wafer(count);
    const QString path = folder + QStringLiteral("/map-%1.json").arg(count);
    std::vector<double> perSite;
    std::vector<qsizetype> refBytes;
    Clock::time_point last = Clock::now();
    MapRun run(
        map, path, [](const QString&) {},
        [](const QString& w) { std::fprintf(stderr, "%s\n", w.toUtf8().constData()); });
    const auto measureSite = [&](int index, double) {
        const QJsonObject ref = RunDocumentBuilder::mapOfSite(map, index);
        refBytes.push_back(QJsonDocument(ref).toJson(QJsonDocument::Compact).size());
        const Clock::time_point now = Clock::now();
        if (index > 0)
            perSite.push_back(ms(now - last)); // the previous site's record and this one's start
        last = now;
        return MapRun::SiteOutcome{
            MapRun::SiteOutcome::Kind::Measured, 100 + index * 1e-3, 0.1, 5, {}};
    };
    run.run([](int, const MapSite&) { return true; }, measureSite);
    const std::size_t window = std::min<std::size_t>(50, perSite.size() / 2);
    return {median({perSite.begin(), perSite.begin() + long(window)}),
            median({perSite.end() - long(window), perSite.end()}), refBytes.front(),
            refBytes.back(), QFile(path).size()};
}

// A synced append of a site record's size, with nothing of the map.
double bareAppendMs(const QString& folder) {
    const QByteArray line(170, 'x');
    QFile file(folder + QStringLiteral("/bare"));
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        const Clock::time_point start = Clock::now();
        file.open(QIODevice::WriteOnly | QIODevice::Append);
        file.write(line + '\n');
        file.flush();
        FileSync::toDisk(file);
        file.close();
        times.push_back(ms(Clock::now() - start));
    }
    return median(times);
}

} // namespace

int main() {
    QTemporaryDir dir;
    const double bare = bareAppendMs(dir.path());
    std::printf("baseline: one synced append of a site record: %.3f ms\n", bare);
    for (int count : {100, 6000}) {
        const Figures f = measure(count, dir.path());
        std::printf("%5d sites: per site %.3f ms at the first sites, %.3f ms at the last "
                    "(%.2f and %.2f x the baseline); document map part %lld and %lld bytes; "
                    "map file %.1f KiB\n",
                    count, f.firstMs, f.lastMs, f.firstMs / bare, f.lastMs / bare,
                    static_cast<long long>(f.firstRef), static_cast<long long>(f.lastRef),
                    double(f.fileBytes) / 1024);
    }
    return 0;
}
