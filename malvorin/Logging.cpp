// SPDX-License-Identifier: MIT
#include "Logging.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <string_view>
#include <type_traits>

namespace malvorin::logging {
namespace {

// Level names as the log has always spelled them.
class LevelNameFlag final : public spdlog::custom_flag_formatter {
public:
    // Trace shares the name DEBUG, and a level outside the five cases prints NOTSET.
    void format(const spdlog::details::log_msg& msg, const std::tm&,
                spdlog::memory_buf_t& dest) override {
        std::string_view name;
        switch (msg.level) {
        case spdlog::level::trace:
        case spdlog::level::debug:
            name = "DEBUG";
            break;
        case spdlog::level::info:
            name = "INFO";
            break;
        case spdlog::level::warn:
            name = "WARNING";
            break;
        case spdlog::level::err:
            name = "ERROR";
            break;
        case spdlog::level::critical:
            name = "CRITICAL";
            break;
        default:
            name = "NOTSET";
            break;
        }
        dest.append(name.data(), name.data() + name.size());
    }
    // spdlog copies a pattern formatter together with its custom flags; this one has no state, so
    // a new instance serves as the copy.
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<LevelNameFlag>();
    }
};

// Loggers hold the distributing sink rather than its targets, so useFileLog can redirect loggers
// that already exist. The mutex covers logger creation in getOrCreate; the sink has a lock of its
// own.
struct Output {
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> sink;
    Output() : sink(std::make_shared<spdlog::sinks::dist_sink_mt>()) {
        auto err = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        err->set_formatter(recordFormatter());
        sink->add_sink(err);
    }
};

// The log file's name as spdlog opens it. Where spdlog takes wide names
// (Windows, built with SPDLOG_WCHAR_FILENAMES) the UTF-8 path becomes UTF-16;
// narrow names there would go through the ANSI code page, and a folder named
// with characters outside it would get no log. Elsewhere the bytes are the name.
spdlog::filename_t fileName(const std::string& utf8Path) {
#ifdef SPDLOG_WCHAR_FILENAMES
    return QString::fromStdString(utf8Path).toStdWString();
#else
    return utf8Path;
#endif
}

#ifdef _WIN32
static_assert(std::is_same_v<spdlog::filename_t, std::wstring>,
              "spdlog for Windows is built with SPDLOG_WCHAR_FILENAMES");
#endif

Output& output() {
    static Output out;
    return out;
}

// Lookup and registration share one lock because register_logger throws when the name is already
// taken. The level counts only for the call that creates the logger; an existing one is returned
// unchanged.
std::shared_ptr<spdlog::logger> getOrCreate(const std::string& name,
                                            spdlog::level::level_enum level) {
    std::lock_guard lock(output().mutex);
    if (auto existing = spdlog::get(name))
        return existing;
    auto logger = std::make_shared<spdlog::logger>(name, output().sink);
    logger->set_level(level);
    // Trace is the lowest level, so every record that is written is flushed at once and is not
    // left in a buffer if the process dies.
    logger->flush_on(spdlog::level::trace);
    spdlog::register_logger(logger);
    return logger;
}

spdlog::level::level_enum levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return spdlog::level::debug;
    case QtInfoMsg:
        return spdlog::level::info;
    case QtWarningMsg:
        return spdlog::level::warn;
    case QtCriticalMsg:
        return spdlog::level::err;
    case QtFatalMsg:
        return spdlog::level::critical;
    }
    return spdlog::level::warn;
}

// Qt's warnings are many and mostly notices (a platform plugin that cannot
// size a window, a font replaced): unless LOG asks for them, only its
// critical and fatal messages are recorded.
spdlog::level::level_enum qtThreshold() {
    const char* log = std::getenv("LOG");
    return log ? thresholdFromEnv(log) : spdlog::level::err;
}

// Qt aborts after a fatal message itself; the record is flushed first, as
// every record is.
void qtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    static const auto logger = getOrCreate("Qt", qtThreshold());
    const char* category = context.category;
    const bool named = category && std::string_view(category) != "default";
    if (named)
        logger->log(levelOf(type), "{}: {}", category, text.toStdString());
    else
        logger->log(levelOf(type), "{}", text.toStdString());
}

} // namespace

void routeQtMessages() {
    qInstallMessageHandler(qtMessage);
}

std::unique_ptr<spdlog::formatter> recordFormatter() {
    // Lines end in LF on every system, as the records have always been read.
    auto f = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, "\n");
    // The flag has to be added before set_pattern, which compiles the pattern and looks up "%*" at
    // that moment.
    f->add_flag<LevelNameFlag>('*');
    f->set_pattern("%Y-%m-%d %H:%M:%S,%e - %n - %* - %v");
    return f;
}

// Null, as getenv gives for an unset variable, means warn. "DEBUG" is lowered to "debug" and
// matches; "warning" needs no test because the last return covers it.
spdlog::level::level_enum thresholdFromEnv(const char* value) {
    if (!value)
        return spdlog::level::warn;
    std::string v(value);
    std::transform(v.begin(), v.end(), v.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (v == "debug")
        return spdlog::level::debug;
    if (v == "info")
        return spdlog::level::info;
    if (v == "error")
        return spdlog::level::err;
    return spdlog::level::warn;
}

std::shared_ptr<spdlog::logger> libraryLogger() {
    // LOG is read on the first call only; later changes to the environment have no effect.
    static auto logger = getOrCreate("Malvorin", thresholdFromEnv(std::getenv("LOG")));
    return logger;
}

std::shared_ptr<spdlog::logger> rootLogger() {
    static auto logger = getOrCreate("root", spdlog::level::info);
    return logger;
}

std::shared_ptr<spdlog::logger> namedLogger(const std::string& name) {
    return getOrCreate(name, spdlog::level::info);
}

// Opens the file before touching the shared sink, so a failure leaves the output as it was. A
// record must pass both its logger's level and this threshold: with debug here, a logger set to
// info still drops debug records.
bool useFileLog(const std::string& path, spdlog::level::level_enum threshold) {
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
    try {
        file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(fileName(path),
                                                                   /*truncate=*/true);
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
    file->set_formatter(recordFormatter());
    file->set_level(threshold);
    // Replaces the whole target list, so standard error, or a file chosen earlier, gets no further
    // records. The formatter and level are set beforehand so that no record goes out without them.
    output().sink->set_sinks({file});
    return true;
}

} // namespace malvorin::logging
