// SPDX-License-Identifier: MIT
// The History view over a catalogue of many small runs: the time from showing
// the view to its first screenful in the table, and the time for each page
// read as the table is scrolled, against the baseline of reading the whole
// catalogue once (Catalogue::list(), what a listing of everything costs) in
// the same process. Prints the figures and their ratio.
//
//   QT_QPA_PLATFORM=offscreen build/bench/history/bench_history [RUNS] [FOLDER]
//
// The catalogue is made in FOLDER (default: a temporary folder, in memory
// where /dev/shm exists) and kept there for a next run with the same RUNS.
#include "measurement/catalogue/Catalogue.h"
#include "views/history/HistoryView.h"
#include "views/history/RunTableModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <memory>

namespace {

constexpr int defaultRuns = 100000;

RunDocument smallRun(int i) {
    RunDocument d;
    d.start = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(i) * 60);
    d.end = d.start.addSecs(40);
    d.sample = QStringLiteral("Sample %1").arg(i % 400);
    d.operatorName = QStringLiteral("op%1").arg(i % 7);
    d.softwareVersion = QStringLiteral("2.1.1");
    d.repeats = {{5e-3, 0.05, 45.3 + (i % 10) * 0.01}};
    d.results = RunDocument::Results::of(d.repeats);
    d.outcome = RunDocument::Outcome::Completed;
    return d;
}

bool fill(const QString& url, int runs) {
    auto opened = Catalogue::open(url);
    if (!opened.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error));
        return false;
    }
    Catalogue& catalogue = **opened.value;
    const auto count = catalogue.count();
    if (count.ok() && *count.value == runs)
        return true;
    if (count.ok() && *count.value > 0) {
        std::fprintf(stderr, "the catalogue %s holds %lld runs, not %d\n", qPrintable(url),
                     *count.value, runs);
        return false;
    }
    std::printf("making a catalogue of %d runs in %s ...\n", runs, qPrintable(url));
    std::fflush(stdout);
    for (int i = 0; i < runs; ++i)
        if (const auto added = catalogue.add(smallRun(i)); !added.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(added.error));
            return false;
        }
    return true;
}

// Milliseconds until the view has more than `loaded` runs.
double waitForMore(QApplication& app, HistoryView& view, int loaded) {
    QElapsedTimer clock;
    clock.start();
    while (view.model->loaded() <= loaded &&
           !(view.model->loaded() > 0 && view.model->loaded() >= view.model->matching()))
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : defaultRuns;
    std::unique_ptr<QTemporaryDir> temporary;
    QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (folder.isEmpty()) {
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isDir()
                                 ? QStringLiteral("/dev/shm/bench-history-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/bench-history-XXXXXX");
        temporary = std::make_unique<QTemporaryDir>(base);
        folder = temporary->path();
    }
    const QString url = QStringLiteral("sqlite:") + folder + QStringLiteral("/catalogue.sqlite");
    if (runs <= 0 || !fill(url, runs))
        return 1;

    // The baseline: every run read and parsed once.
    double baseline = 0;
    {
        auto catalogue = std::move(*Catalogue::open(url).value);
        QElapsedTimer clock;
        clock.start();
        const auto all = catalogue->list();
        baseline = double(clock.nsecsElapsed()) / 1e6;
        if (!all.ok() || int(all.value->size()) != runs)
            return 1;
    }

    HistoryView view;
    view.setCatalogueUrl(url);
    view.resize(900, 640);
    QElapsedTimer clock;
    clock.start();
    view.show();
    const double toFirst = waitForMore(app, view, 0);
    const int first = view.model->loaded();
    // Scrolling to the end of what is shown reads the next page.
    view.table->scrollToBottom();
    const double toSecond = waitForMore(app, view, first);
    const int second = view.model->loaded() - first;

    std::printf("runs in the catalogue: %d\n", runs);
    std::printf("baseline, the whole catalogue read once: %.1f ms\n", baseline);
    std::printf("History shown to its first %d rows: %.1f ms (ratio %.4f)\n", first, toFirst,
                toFirst / baseline);
    std::printf("scrolled to the end: the next %d rows in %.1f ms (ratio %.4f)\n", second, toSecond,
                toSecond / baseline);
    return 0;
}
