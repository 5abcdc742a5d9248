// SPDX-License-Identifier: MIT
#include "CrashReporter.h"

#include "app/ThrowTrace.h"
#include "app/_version.h"
#include "gui/TeskorWidgets/ErrorDialog.h"
#include "malvorin/Console.h"
#include "malvorin/Logging.h"

#include <QDir>
#include <cstdio>
#include <cxxabi.h>
#include <fstream>
#include <memory>
#include <typeinfo>

namespace {

CrashReporter::Presenter& presenter() {
    static CrashReporter::Presenter p = [](ErrorDialog& dialog) { dialog.exec(); };
    return p;
}

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// The text of a source line, for the report; empty when the file is not here.
std::string sourceLine(const std::string& file, std::size_t line) {
    if (file.empty() || line == 0)
        return {};
    std::ifstream in(file);
    std::string text;
    for (std::size_t i = 0; i < line && std::getline(in, text); ++i) {
    }
    if (!in)
        return {};
    const auto first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

struct Described {
    std::string type;
    std::string message;
    std::vector<ThrowTrace::Frame> frames;
};

Described describe(const std::exception_ptr& error) {
    Described d;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        d.type = demangle(typeid(e).name());
        d.message = e.what();
        d.frames = ThrowTrace::ofCurrentException();
    } catch (...) {
        const std::type_info* t = abi::__cxa_current_exception_type();
        d.type = t ? demangle(t->name()) : "unknown error";
        d.frames = ThrowTrace::ofCurrentException();
    }
    return d;
}

bool isOwnFrame(const ThrowTrace::Frame& f) {
    // Frames of the tracing itself and of the C++ runtime's throw say nothing.
    return f.function.find("__cxa_throw") == std::string::npos &&
           f.function.find("ThrowTrace::") == std::string::npos &&
           f.function.find("boost::stacktrace") == std::string::npos;
}

} // namespace

QString CrashReporter::logPath() {
    return QDir(QDir::tempPath()).filePath(softwareName() + QStringLiteral(".log"));
}

QString CrashReporter::softwareName() {
    return QString::fromLatin1(fpp::organisation) + QLatin1Char(' ') +
           QString::fromLatin1(fpp::app_name);
}

QStringList CrashReporter::report(const std::exception_ptr& error) {
    const Described d = describe(error);
    QStringList lines;
    lines << QStringLiteral("Stack trace (most recent call last):\n");
    for (const auto& f : d.frames) {
        if (!isOwnFrame(f))
            continue;
        const QString where =
            f.file.empty() ? QStringLiteral("  in %1\n").arg(QString::fromStdString(f.function))
                           : QStringLiteral("  File \"%1\", line %2, in %3\n")
                                 .arg(QString::fromStdString(f.file))
                                 .arg(f.line)
                                 .arg(QString::fromStdString(f.function));
        lines << where;
        const std::string code = sourceLine(f.file, f.line);
        if (!code.empty())
            lines << QStringLiteral("    %1\n").arg(QString::fromStdString(code));
    }
    lines << QStringLiteral("%1: %2\n")
                 .arg(QString::fromStdString(d.type), QString::fromStdString(d.message));
    return lines;
}

// Standard error and one ERROR record through the root logger.
void CrashReporter::record(const QStringList& lines) {
    const QString text = lines.join(QString());
    Console::err(text);
    malvorin::logging::rootLogger()->error("{}", text.trimmed().toStdString());
}

void CrashReporter::except_hook(const std::exception_ptr& error) {
    const QStringList lines = report(error);
    record(lines);
    // An error that arises while a crash dialog is up (a timer that fails
    // each time it fires) is logged, but stacks no second dialog on the
    // first: the dialog that is up names the log already, and a stack of
    // nested modal loops would grow for as long as the fault repeats.
    static int dialogsUp = 0;
    if (dialogsUp > 0)
        return;
    ++dialogsUp;
    struct Down {
        ~Down() { --dialogsUp; }
    } down;
    ErrorDialog dialog(softwareName(), lines, logPath());
    presenter()(dialog);
}

void CrashReporter::installTerminateHandler() {
    static const std::terminate_handler previous = std::set_terminate([] {
        if (const std::exception_ptr error = std::current_exception()) {
            try {
                record(report(error));
            } catch (...) {
                // Nothing more can be said; end as the runtime would.
            }
        }
        if (previous)
            previous();
        std::abort();
    });
}

void CrashReporter::setPresenter(Presenter p) {
    presenter() = std::move(p);
}
