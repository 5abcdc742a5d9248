// SPDX-License-Identifier: MIT
#include "Console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// after <windows.h>, whose types it uses
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#endif

namespace {

std::mutex failureMutex;
QString firstOutputFailure;

// The C library buffers: a full disk shows at the flush as often as at the
// write, so both count.
bool write(std::FILE* stream, const QByteArray& bytes) {
    errno = 0;
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    const bool flushed = std::fflush(stream) == 0;
    if (written && flushed)
        return true;
    if (stream == stdout) {
        const int code = errno;
        const std::lock_guard<std::mutex> lock(failureMutex);
        if (firstOutputFailure.isEmpty())
            firstOutputFailure = code != 0 ? QString::fromLocal8Bit(std::strerror(code))
                                           : QStringLiteral("the output was cut short");
    }
    return false;
}

#ifdef _WIN32
// The console's code pages before prepare(); 0 without a console.
UINT outputCodePage = 0;
UINT inputCodePage = 0;

void restoreCodePages() {
    if (outputCodePage != 0)
        SetConsoleOutputCP(outputCodePage);
    if (inputCodePage != 0)
        SetConsoleCP(inputCodePage);
}

// A stream without a handle (a window program started without a console) is
// left alone: the C library refuses a mode change on it.
void makeBinary(std::FILE* stream) {
    const int descriptor = _fileno(stream);
    if (descriptor < 0)
        return;
    std::fflush(stream);
    _setmode(descriptor, _O_BINARY);
}
#endif

} // namespace

void Console::prepare() {
#ifdef _WIN32
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // The console is the parent shell's too: its code pages are given back.
    outputCodePage = GetConsoleOutputCP();
    inputCodePage = GetConsoleCP();
    if (outputCodePage != 0 || inputCodePage != 0) {
        SetConsoleOutputCP(CP_UTF8);
        SetConsoleCP(CP_UTF8);
        std::atexit(restoreCodePages);
    }
    makeBinary(stdout);
    makeBinary(stderr);
#endif
}

bool Console::out(const QString& text) {
    return write(stdout, text.toUtf8());
}

bool Console::err(const QString& text) {
    return write(stderr, text.toUtf8());
}

bool Console::outBytes(const QByteArray& bytes) {
    return write(stdout, bytes);
}

QString Console::outputFailure() {
    const std::lock_guard<std::mutex> lock(failureMutex);
    return firstOutputFailure;
}

std::vector<std::string> Console::arguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> words;
        for (int i = 0; i < count; ++i)
            words.push_back(QString::fromWCharArray(wide[i]).toStdString());
        LocalFree(wide);
        return words;
    }
#endif
    return std::vector<std::string>(argv, argv + argc);
}
