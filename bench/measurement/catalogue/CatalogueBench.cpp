// SPDX-License-Identifier: MIT
// fpp-catalogue against catalogues of 10^3, 10^4 and 10^5 runs, on SQLite and
// on a PostgreSQL server of the benchmark's own on loopback: the newest 50
// (list --limit 50), one sample's runs (list --sample), the whole list, and
// both exports with the exporting process's peak memory. Each figure is the
// best of a few runs of the program, and is given as a ratio against the
// program's own start and end (fpp-catalogue --version), measured in the same
// run: that is the floor of every command.
#include "measurement/catalogue/Catalogue.h"
#include "tests/support/PostgresServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Times a separate program by running it as a child process and prints each figure beside that of
// a run which does almost nothing. For each engine, measure opens one catalogue and grows it
// through fill in this process, while best and runOnce start children that reach the same
// catalogue by its URL. The sizes share that catalogue, so each step stores only the runs still
// lacking, and line sets every figure against the engine's one floor.
constexpr int sampleCount = 1000; // a sample has one run in a thousand
// Must stay ascending, since each size is reached by adding to the one before, and in multiples of
// sampleCount, so that size / sampleCount is the exact number of runs per sample.
const int sizes[] = {1000, 10000, 100000};

struct Figure {
    // Larger than any real time, so the first round replaces it in best; the peak starts at 0
    // because there the largest wins.
    double seconds = 1e300;
    double peakMiB = 0;
};

// The program with its output to /dev/null: wall time and peak resident memory.
Figure runOnce(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string program = FPP_CATALOGUE_PATH;
    argv.push_back(program.data());
    // execv takes pointers to writable characters, so the arguments are copied. argv points into
    // program and copy, and neither may change or go away before the exec.
    std::vector<std::string> copy = arguments;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The clock starts before the fork, so process creation and loading count in every figure, the
    // floor's included.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the stdio flush, so text the parent had
        // buffered at the fork is not printed twice.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this child alone; getrusage with RUSAGE_CHILDREN would give the
    // largest peak of all children so far.
    wait4(child, &status, 0, &usage);
    const auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "fpp-catalogue failed (status %d)\n", status);
    // Linux counts ru_maxrss in KiB, so 2048 becomes 2.0 MiB.
    return {std::chrono::duration<double>(stop - start).count(), usage.ru_maxrss / 1024.0};
}

// Keeps the shortest time but the largest peak, so the two may come from different rounds.
Figure best(const std::vector<std::string>& arguments, int rounds) {
    Figure out;
    for (int i = 0; i < rounds; ++i) {
        const Figure f = runOnce(arguments);
        out.seconds = std::min(out.seconds, f.seconds);
        out.peakMiB = std::max(out.peakMiB, f.peakMiB);
    }
    return out;
}

// A run as a default measurement leaves it, with its own sample, operator
// and time: three ramp points and three repeats.
RunDocument runNumber(int i) {
    RunDocument doc;
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), Qt::OffsetFromUTC, 3600);
    // Starts lie one minute apart and rise with i, so the highest numbers are the newest runs.
    doc.start = start.addSecs(60LL * i);
    doc.end = doc.start.addSecs(83);
    // Zero-padded to four digits: runs 42, 1042 and 2042 all get S-0042.
    doc.sample = QStringLiteral("S-%1").arg(i % sampleCount, 4, 10, QLatin1Char('0'));
    doc.operatorName = QStringLiteral("op%1").arg(i % 10);
    doc.notes = QStringLiteral("annealed 2 h at 450 \u00B0C");
    doc.instrument = {QStringLiteral("R-860"), QStringLiteral("SN-40417"),
                      QStringLiteral("127.0.0.1:5025"), QStringLiteral("Ethernet")};
    doc.softwareVersion = QStringLiteral("2.1.1");
    doc.settings.connection = QStringLiteral("Ethernet");
    doc.settings.sourceChannel = QStringLiteral("smu1");
    doc.settings.senseChannel = QStringLiteral("vsense1");
    doc.settings.range = 3;
    doc.settings.currentLimit = 0.0025;
    doc.settings.samplesPerPoint = 4096;
    doc.settings.probeSpacing = 1.27;
    doc.settings.targetCurrent = 4.5e-05;
    doc.settings.maxVoltage = 12.5;
    doc.settings.voltageIncrement = 0.05;
    doc.settings.repeats = 3;
    doc.settings.geometry = QStringLiteral("Circular");
    doc.settings.diameter = 25.4;
    doc.geometricFactor = {4.2366, RunDocument::FactorSource::Table};
    doc.thicknessFactor = {1.0, RunDocument::FactorSource::Rule};
    doc.ramp = {{0.05, 1.1e-06, 0.0123}, {0.1, 2.3e-06, 0.0251}, {0.15, 4.51e-05, 0.0377}};
    doc.repeats = {{4.5e-05, 0.0101, 950.875 + i % 7},
                   {4.49e-05, 0.0102, 962.0625},
                   {4.51e-05, 0.0100, 939.1}};
    doc.results = RunDocument::Results::of(doc.repeats);
    doc.outcome = RunDocument::Outcome::Completed;
    doc.outcomeMessage = QStringLiteral("Measurement complete");
    return doc;
}

// Stores runs from up to but not including to, in batches that bound the documents held in memory.
// From 1000 to 10000 that is 1000 to 5999, then 6000 to 9999.
bool fill(Catalogue& catalogue, int from, int to) {
    constexpr int batch = 5000;
    for (int first = from; first < to; first += batch) {
        std::vector<RunDocument> docs;
        for (int i = first; i < std::min(to, first + batch); ++i)
            docs.push_back(runNumber(i));
        const auto added = catalogue.add(docs);
        if (!added.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(added.error));
            return false;
        }
    }
    return true;
}

void line(const char* name, int runs, const Figure& f, const Figure& floor, bool memory) {
    if (memory)
        std::printf("  %-26s %7d runs %9.3f s  ratio %7.2f   peak %6.1f MiB  ratio %5.2f\n", name,
                    runs, f.seconds, f.seconds / floor.seconds, f.peakMiB,
                    f.peakMiB / floor.peakMiB);
    else
        std::printf("  %-26s %7d runs %9.3f s  ratio %7.2f\n", name, runs, f.seconds,
                    f.seconds / floor.seconds);
    // Piped output is fully buffered, so without this a line could stay unseen during the long
    // steps that follow.
    std::fflush(stdout);
}

void measure(const char* engine, const QString& url) {
    auto opened = Catalogue::open(url);
    if (!opened.ok()) {
        std::fprintf(stderr, "%s: %s\n", engine, qPrintable(opened.error));
        return;
    }
    Catalogue& catalogue = **opened.value;
    const std::string where = url.toStdString();
    const Figure floor = best({"--version"}, 5);
    std::printf("%s (baseline fpp-catalogue --version: %.3f s, %.1f MiB)\n", engine, floor.seconds,
                floor.peakMiB);
    int stored = 0;
    for (const int size : sizes) {
        // Covers only the runs added at this step, 9000 of them on the way to 10000.
        const auto filling = std::chrono::steady_clock::now();
        if (!fill(catalogue, stored, size))
            return;
        stored = size;
        std::printf(
            " %d runs (stored in %.1f s)\n", size,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - filling).count());
        line("list --limit 50", 50, best({"--catalogue", where, "list", "--limit", "50"}, 5), floor,
             false);
        // The runs column gives the rows a command returns, not the catalogue's size: at 10000
        // runs, S-0042 has 10.
        line("list --sample S-0042", size / sampleCount,
             best({"--catalogue", where, "list", "--sample", "S-0042"}, 5), floor, false);
        line("list (all)", size, best({"--catalogue", where, "list"}, 2), floor, true);
        line("export --format csv", size,
             best({"--catalogue", where, "export", "--format", "csv"}, 1), floor, true);
        line("export --format json", size,
             best({"--catalogue", where, "export", "--format", "json"}, 1), floor, true);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Holds the SQLite file, and deletes it with the folder when main returns.
    QTemporaryDir dir;
    measure("SQLite", QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("bench.sqlite")));
    fpp::test::PostgresServer server;
    // Without a server the SQLite figures still stand, so the program ends with success.
    if (!server.problem().isEmpty()) {
        std::printf("PostgreSQL: not measured (%s)\n", qPrintable(server.problem()));
        return 0;
    }
    measure("PostgreSQL", server.createDatabase());
    return 0;
}
