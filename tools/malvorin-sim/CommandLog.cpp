// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/CommandLog.h"

#include <QFile>
#include <cstdio>

namespace malvorin::sim {

// Appends received commands to a file, or to standard error while no file has been opened. A
// command is escaped, joined with its link name and written as one line, then flushed. Call open()
// before the first write() if the lines are to go to a file.
bool CommandLog::open(const QString& path) {
    if (path.isEmpty()) {
        return true;
    }
#ifdef _WIN32
    // The C library's narrow names are in the ANSI code page there.
    std::FILE* f = _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"ab");
#else
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "ab");
#endif
    if (f == nullptr) {
        return false;
    }
    file_ = f;
    return true;
}

CommandLog::~CommandLog() {
    // Standard error belongs to the process, so it is left open.
    if (file_ != stderr) {
        std::fclose(file_);
    }
}

QByteArray CommandLog::escaped(const QByteArray& command) {
    QByteArray out;
    out.reserve(command.size());
    for (const char c : command) {
        // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative and be escaped as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\') {
            // A line feed becomes \x0a and a backslash \x5c.
            out.append("\\x").append(QByteArray::number(byte, 16).rightJustified(2, '0'));
        } else {
            out.append(c);
        }
    }
    return out;
}

void CommandLog::write(const char* link, const QByteArray& command) {
    const QByteArray line = QByteArray(link) + ' ' + escaped(command) + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), file_);
    std::fflush(file_);
}

} // namespace malvorin::sim
