// SPDX-License-Identifier: MIT
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "tools/malvorin-sim/StopEvent.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fpp::test {

#ifdef _WIN32

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const QString& arg) {
    const std::wstring text = arg.toStdWString();
    // An empty argument must still get quotes, or it would vanish from the command line.
    if (!text.empty() && text.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return text;
    }
    std::wstring out = L"\"";
    // A run of backslashes is held back until the next character shows how to write it: one
    // backslash before a quote becomes 2 * 1 + 1 = 3, before a letter it stays one.
    std::size_t backslashes = 0;
    for (const wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only before a quote, which gets one of its own.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // A trailing run stands before the closing quote, so it doubles too: without this, a folder
    // path ending in a backslash would escape that quote and swallow the next argument.
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// Returns INVALID_HANDLE_VALUE on failure, which start() checks. The handle is inheritable, and
// the share flags let the test read a file while the child still writes it.
HANDLE openForChild(const QString& path, bool output) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(ChildProcess::nativePath(path).toStdWString().c_str(),
                       output ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       output ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

// Owns both handles. Null means not yet obtained, so start() can drop a half-filled Child at any
// point.
struct ChildProcess::Child {
    HANDLE process = nullptr;
    HANDLE job = nullptr;
    DWORD pid = 0;

    ~Child() {
        if (process != nullptr) {
            CloseHandle(process);
        }
        if (job != nullptr) {
            CloseHandle(job); // kills whatever is left in it
        }
    }
};

// Creates the child suspended, puts it in its job and only then lets it run. child_ is set once
// the process exists, so an earlier throw leaves it as it was.
void ChildProcess::start(const QString& program, const QStringList& args, const QString& outPath,
                         const QString& errPath) {
    // CreateProcessW gets no separate program name and takes it from the first word here, so a
    // path with spaces needs the quotes.
    std::wstring commandLine = quoted(nativePath(program));
    for (const QString& arg : args) {
        commandLine += L" " + quoted(arg);
    }
    auto child = std::make_unique<Child>();
    child->job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (child->job == nullptr ||
        !SetInformationJobObject(child->job, JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
        throw std::runtime_error("ChildProcess: cannot make a job object");
    }
    const HANDLE out = openForChild(outPath, true);
    const HANDLE err = openForChild(errPath, true);
    const HANDLE in = openForChild("NUL", false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    // The && chain creates no process unless all three files opened. CreateProcessW may write into
    // the command line, hence the modifiable buffer.
    const bool started =
        out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE && in != INVALID_HANDLE_VALUE &&
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    // The child has inherited its own copies, so these are closed whether or not it started.
    for (HANDLE h : {out, err, in}) {
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
    }
    if (!started) {
        throw std::runtime_error("ChildProcess: cannot start " + program.toStdString() +
                                 " (error " + std::to_string(GetLastError()) + ")");
    }
    child->process = info.hProcess;
    child->pid = info.dwProcessId;
    // Must come before ResumeThread: processes the child starts then belong to the job as well and
    // end with it.
    const bool inJob = AssignProcessToJobObject(child->job, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    child_ = std::move(child);
    // child_ is already set here, so stop() can end and release the child that the job would not
    // have killed.
    if (!inJob) {
        std::string how;
        stop(0, how);
        throw std::runtime_error("ChildProcess: cannot put the child in its job");
    }
}

// A wait of 0 ms only polls: a process handle is signalled once the process has ended, so a
// timeout means it still runs.
bool ChildProcess::isRunning() const {
    return child_ && WaitForSingleObject(child_->process, 0) == WAIT_TIMEOUT;
}

void ChildProcess::requestStop() {
    if (!child_) {
        return;
    }
    // The event is found by the child's process id. When it cannot be opened nothing is signalled,
    // and stop() falls back on its timed kill.
    const HANDLE stopEvent =
        OpenEventW(EVENT_MODIFY_STATE, FALSE, malvorin::sim::stopEventName(child_->pid).c_str());
    if (stopEvent != nullptr) {
        SetEvent(stopEvent);
        CloseHandle(stopEvent);
    }
}

bool ChildProcess::stop(int timeoutMs, std::string& how) {
    if (!child_) {
        return false;
    }
    requestStop();
    bool killed = false;
    if (WaitForSingleObject(child_->process, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
        TerminateProcess(child_->process, 255);
        // TerminateProcess only starts the ending, so wait for it before reading the exit code.
        WaitForSingleObject(child_->process, INFINITE);
        killed = true;
    }
    DWORD code = 0;
    GetExitCodeProcess(child_->process, &code);
    // Closes the job too, which kills processes the child left behind. The exit code has to be
    // read before this.
    child_.reset();
    how = killed ? "killed after " + std::to_string(timeoutMs) + " ms"
                 : "exit code " + std::to_string(code);
    return !killed && code == 0;
}

long long ChildProcess::pid() const {
    return child_ ? static_cast<long long>(child_->pid) : -1;
}

// A process object can outlast its process while someone holds a handle, so opening it is not
// enough; the wait tells whether it still runs.
bool ChildProcess::exists(long long pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        return false;
    }
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

QString ChildProcess::nativePath(const QString& path) {
    return path.startsWith('/') ? "Z:" + path : path;
}

#else

// Has no destructor: dropping it neither ends nor reaps the process, which is left to stop().
struct ChildProcess::Child {
    pid_t pid = -1;
};

// Prepares all strings before fork, because allocating memory in the child could hang on a lock
// another thread held at that moment.
void ChildProcess::start(const QString& program, const QStringList& args, const QString& outPath,
                         const QString& errPath) {
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString& arg : args) {
        storage.push_back(arg.toLocal8Bit());
    }
    // The pointers lead into storage, which must stay unchanged until execv has read them.
    std::vector<char*> argv;
    for (QByteArray& item : storage) {
        argv.push_back(item.data());
    }
    argv.push_back(nullptr);
    const QByteArray outFile = outPath.toLocal8Bit();
    const QByteArray errFile = errPath.toLocal8Bit();
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("ChildProcess: fork failed");
    }
    if (pid == 0) {
        // Child: only async-signal-safe calls until exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent id reveals that.
        if (getppid() != parent) {
            _exit(127);
        }
        const int out = open(outFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) {
            _exit(127);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Descriptors of the test (sockets, ports it holds open) stay with it.
        close_range(3, ~0U, 0);
        execv(argv[0], argv.data());
        // Reached only when execv fails. start() has returned normally in the parent by then, and
        // stop() reports the status 127 as a failure.
        _exit(127);
    }
    child_ = std::make_unique<Child>();
    child_->pid = pid;
}

bool ChildProcess::isRunning() const {
    if (!child_) {
        return false;
    }
    // WNOWAIT leaves a finished child reapable by stop().
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child_->pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return false;
    }
    // With WNOHANG, waitid also succeeds when the child has not ended, and then leaves si_pid at
    // 0.
    return info.si_pid == 0;
}

void ChildProcess::requestStop() {
    if (child_) {
        // An unreaped child keeps its process id, so the signal cannot reach an unrelated process.
        kill(child_->pid, SIGTERM);
    }
}

bool ChildProcess::stop(int timeoutMs, std::string& how) {
    if (!child_) {
        return false;
    }
    requestStop();
    const pid_t pid = child_->pid;
    child_.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    // 0 means still running; the child's id or an error ends the loop. With timeoutMs 0 the child
    // is looked at once and then killed.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The raw status, not the exit code: on Linux exit code 3 reads 768 (3 * 256), and a SIGKILL
    // reads 9.
    how = "wait status " + std::to_string(status);
    // A child that dies of the SIGTERM itself does not count; it has to handle the signal and exit
    // with 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

long long ChildProcess::pid() const {
    return child_ ? static_cast<long long>(child_->pid) : -1;
}

// Signal 0 delivers nothing and only checks that the process can be signalled.
bool ChildProcess::exists(long long pid) {
    return kill(static_cast<pid_t>(pid), 0) == 0;
}

QString ChildProcess::nativePath(const QString& path) {
    return path;
}

#endif

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess() {
    std::string how;
    stop(0, how);
}

} // namespace fpp::test
