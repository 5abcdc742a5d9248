// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

// The standard streams of the command-line programs: UTF-8 text, written
// byte for byte. On Windows a console shows the ANSI code page and the C
// library's text mode turns every LF into CR LF (a CSV row's CR LF into
// CR CR LF); prepare() sets both right there. Elsewhere the streams are
// already so.
class Console {
public:
    // First thing in main(). On Windows: the console's output and input code
    // pages become UTF-8 (and return to what they were when the program
    // ends), standard output and error binary. Elsewhere: nothing.
    static void prepare();

    // Writes the text as UTF-8 to standard output or standard error, flushed.
    // False when not every byte reached the stream (a full disk, /dev/full):
    // the first such failure of standard output is kept for outputFailure().
    static bool out(const QString& text);
    static bool err(const QString& text);
    // Bytes as they are to standard output, flushed; false as out().
    static bool outBytes(const QByteArray& bytes);

    // Why a write to standard output failed, e.g. "No space left on device";
    // empty while every write reached it. A program that printed its result
    // must not end as a success when this is set.
    static QString outputFailure();

    // The command line as UTF-8 words, the program's name first. On Windows
    // from the wide command line: argv there is in the ANSI code page, which
    // loses every letter outside it.
    static std::vector<std::string> arguments(int argc, char** argv);
};
