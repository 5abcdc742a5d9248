// SPDX-License-Identifier: MIT
// Prints how long fpp-main takes from its start until its main window is on
// screen (the byte both programs write to FPP_SHOWN_FD as it comes), and the
// whole process (told to leave at once, its end included), and its peak
// resident memory, beside a bare Qt program that shows one window, run in
// turn in the same run. Both keep their files in a throw-away folder. They draw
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
    std::printf("  %-12s %7.1f ms   (min %.1f, max %.1f)\n", label, median(seconds) * 1e3,
                *std::min_element(seconds.begin(), seconds.end()) * 1e3,
                *std::max_element(seconds.begin(), seconds.end()) * 1e3);
}

// One figure of both programs, run by run.
struct Figures {
    std::vector<double> main, bare, ratios;
    void add(double mainSeconds, double bareSeconds) {
        main.push_back(mainSeconds);
        bare.push_back(bareSeconds);
        ratios.push_back(mainSeconds / bareSeconds);
    }
    void print(const std::string& platform, const char* what, int runs) const {
        std::printf("%s: start-up, %s, median of %d runs each\n", platform.c_str(), what, runs);
        printRange("fpp-main", main);
        printRange("bare window", bare);
        std::printf("  ratio        %7.2f     (median of the pairwise ratios)\n", median(ratios));
    }
};

// Both programs `runs` times each, in turn, on one platform; false when a run failed.
bool compare(const std::string& platform, const std::string& folder, int runs) {
    Environment env(folder, platform);
    // One run of each first: the profile folder, the font cache and the
    // program files in the page cache are ready before anything is counted.
    runOnce(FPP_MAIN_PATH, env);
    runOnce(BARE_WINDOW_PATH, env);

    Figures shown, whole;
    std::vector<double> mainMiB, bareMiB;
    for (int i = 0; i < runs; ++i) {
        const Sample a = runOnce(FPP_MAIN_PATH, env);
        const Sample b = runOnce(BARE_WINDOW_PATH, env);
        if (a.status != 0 || b.status != 0) {
            std::fprintf(stderr, "%s: a run failed (fpp-main %d, bare window %d)\n",
                         platform.c_str(), a.status, b.status);
            return false;
        }
        shown.add(a.shownSeconds, b.shownSeconds);
        whole.add(a.seconds, b.seconds);
        mainMiB.push_back(a.peakMiB);
        bareMiB.push_back(b.peakMiB);
    }
    shown.print(platform, "to the window on screen", runs);
    whole.print(platform, "whole process, its end included", runs);
    std::printf("%s: peak resident memory, median\n", platform.c_str());
    std::printf("  fpp-main     %7.1f MiB\n", median(mainMiB));
    std::printf("  bare window  %7.1f MiB\n", median(bareMiB));
    std::printf("  ratio        %7.2f\n", median(mainMiB) / median(bareMiB));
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
