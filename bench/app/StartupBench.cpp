// SPDX-License-Identifier: MIT
// Prints how long fpp-main takes from its start until its main window is on
// screen (the byte each program writes to FPP_SHOWN_FD as it comes), and the
// whole process (told to leave at once, its end included), and its peak
// resident memory, beside two baselines run in turn in the same rounds: a
// bare Qt program that shows one empty window, and the frame window, the least
// that fpp-main's start must show (its splash with the bar and the style
// sheet, then a maximised window with a menu bar, a status bar and three
// plots) in plain Qt. fpp-main over the frame is the part of the start that is
// the program's own. All keep their files in a throw-away folder. They draw
// offscreen, and then on the X display too when there is one (DISPLAY set,
// e.g. under xvfb-run -a), each platform reported on its own. The first
// device search probes the machine's own serial ports, as at any start (a
// port that does not answer costs its 100 ms probe time, now on a thread of
// its own beside the window's construction); no simulator ports are added.
//
//   bench_startup [runs]      (default 11; each program runs that many times)
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The descriptor the programs write their byte to.
constexpr int shownFd = 3;

struct Sample {
    double shownSeconds = 0; // to the window on screen
    double seconds = 0;      // the whole process
    double peakMiB = 0;
    int status = -1;
};

class Environment {
public:
    Environment(const std::string& folder, const std::string& platform) {
        const char* const replaced[] = {
            "QT_QPA_PLATFORM=",     "MALVORIN_EXTRA_PORTS=",  "TMPDIR=",
            "XDG_DATA_HOME=",       "XDG_CONFIG_HOME=",       "XDG_RUNTIME_DIR=",
            "FPP_EXIT_AFTER_SHOW=", "QT_XCB_GL_INTEGRATION=", "FPP_SHOWN_FD="};
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const bool keep = std::none_of(std::begin(replaced), std::end(replaced),
                                           [&](const char* p) { return entry.rfind(p, 0) == 0; });
            if (keep)
                entries_.push_back(entry);
        }
        entries_.push_back("QT_QPA_PLATFORM=" + platform);
        entries_.push_back("MALVORIN_EXTRA_PORTS=");
        entries_.push_back("FPP_EXIT_AFTER_SHOW=1");
        entries_.push_back("FPP_SHOWN_FD=" + std::to_string(shownFd));
        // Like for like: fpp-main leaves the GL integration off (it draws
        // nothing with OpenGL), so the bare window does too.
        entries_.push_back("QT_XCB_GL_INTEGRATION=none");
        for (const char* name : {"TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
            entries_.push_back(std::string(name) + "=" + folder);
        for (auto& e : entries_)
            pointers_.push_back(e.data());
        pointers_.push_back(nullptr);
    }
    char** get() { return pointers_.data(); }

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

Sample runOnce(const char* program, Environment& env) {
    Sample s;
    int shown[2];
    if (pipe2(shown, O_CLOEXEC) != 0)
        return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The copy at shownFd stays open across exec; the pipe's own ends close.
    posix_spawn_file_actions_adddup2(&actions, shown[1], shownFd);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, env.get());
    close(shown[1]);
    if (spawned != 0) {
        close(shown[0]);
        posix_spawn_file_actions_destroy(&actions);
        return s;
    }
    // One byte as the window comes on screen; none (end of file) when the
    // program ended without showing it.
    char byte = 0;
    ssize_t got = 0;
    do
        got = read(shown[0], &byte, 1);
    while (got < 0 && errno == EINTR);
    const auto shownAt = Clock::now();
    close(shown[0]);
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    s.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    s.peakMiB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (got == 1)
        s.shownSeconds = std::chrono::duration<double>(shownAt - start).count();
    else if (s.status == 0)
        s.status = -2; // left without reporting its window
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printRange(const char* label, const std::vector<double>& seconds) {
    std::printf("  %-13s %7.1f ms   (min %.1f, max %.1f)\n", label, median(seconds) * 1e3,
                *std::min_element(seconds.begin(), seconds.end()) * 1e3,
                *std::max_element(seconds.begin(), seconds.end()) * 1e3);
}

// The programs the benchmark starts, in the order each round runs them.
struct Program {
    const char* label;
    const char* path;
};
constexpr Program programs[] = {
    {"fpp-main", FPP_MAIN_PATH},
    {"bare window", BARE_WINDOW_PATH},
    {"frame window", FRAME_WINDOW_PATH},
};
constexpr int mainIndex = 0, bareIndex = 1, frameIndex = 2;
constexpr int programCount = int(std::size(programs));

// A ratio of two programs' figures, taken round by round.
struct Ratio {
    const char* label;
    int numerator;
    int denominator;
};
constexpr Ratio ratios[] = {
    {"fpp-main / bare window", mainIndex, bareIndex},
    {"frame / bare window", frameIndex, bareIndex},
    {"fpp-main / frame", mainIndex, frameIndex},
};

// One figure of every program, round by round.
struct Figures {
    std::vector<double> seconds[programCount];
    void print(const std::string& platform, const char* what, int runs) const {
        std::printf("%s: start-up, %s, median of %d runs each\n", platform.c_str(), what, runs);
        for (int p = 0; p < programCount; ++p)
            printRange(programs[p].label, seconds[p]);
        for (const Ratio& r : ratios) {
            std::vector<double> pairwise;
            for (std::size_t i = 0; i < seconds[r.numerator].size(); ++i)
                pairwise.push_back(seconds[r.numerator][i] / seconds[r.denominator][i]);
            std::printf("  ratio %-24s %5.2f   (median of the pairwise ratios)\n", r.label,
                        median(pairwise));
        }
    }
};

// Every program `runs` times, in turn, on one platform; false when a run failed.
bool compare(const std::string& platform, const std::string& folder, int runs) {
    Environment env(folder, platform);
    // One run of each first: the profile folder, the font cache and the
    // program files in the page cache are ready before anything is counted.
    for (const Program& program : programs)
        runOnce(program.path, env);

    Figures shown, whole;
    std::vector<double> peakMiB[programCount];
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < programCount; ++p) {
            const Sample s = runOnce(programs[p].path, env);
            if (s.status != 0) {
                std::fprintf(stderr, "%s: a run of %s failed (%d)\n", platform.c_str(),
                             programs[p].label, s.status);
                return false;
            }
            shown.seconds[p].push_back(s.shownSeconds);
            whole.seconds[p].push_back(s.seconds);
            peakMiB[p].push_back(s.peakMiB);
        }
    }
    shown.print(platform, "to the window on screen", runs);
    whole.print(platform, "whole process, its end included", runs);
    std::printf("%s: peak resident memory, median\n", platform.c_str());
    for (int p = 0; p < programCount; ++p)
        std::printf("  %-13s %7.1f MiB\n", programs[p].label, median(peakMiB[p]));
    std::printf("  ratio fpp-main / bare window %5.2f\n",
                median(peakMiB[mainIndex]) / median(peakMiB[bareIndex]));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    char folder[] = "/tmp/bench-startup-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::vector<std::string> platforms{"offscreen"};
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        platforms.emplace_back("xcb");
    else
        std::printf("(no DISPLAY: offscreen only; run under xvfb-run -a for the X figures)\n");
    for (const std::string& platform : platforms)
        if (!compare(platform, folder, runs))
            return 1;
    return 0;
}
