// SPDX-License-Identifier: MIT
#pragma once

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
    static void out(const QString& text);
    static void err(const QString& text);

    // The command line as UTF-8 words, the program's name first. On Windows
    // from the wide command line: argv there is in the ANSI code page, which
    // loses every letter outside it.
    static std::vector<std::string> arguments(int argc, char** argv);
};
