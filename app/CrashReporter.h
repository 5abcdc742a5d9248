// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class ErrorDialog;

// The one place for errors that nothing else handles: the report goes to
// standard error and to the log as one ERROR record, then a modal dialog
// names the log file. The program goes on afterwards.
class CrashReporter {
public:
    // "Teskor Roror Uzezazezud.log" in the system's temporary directory.
    static QString logPath();
    // "Teskor Roror Uzezazezud"
    static QString softwareName();

    // The report of an error: a header line, one entry per active call of the
    // throw site (source location and the line being run), and a last line
    // with the error's type and message. Each line ends with a line break.
    static QStringList report(const std::exception_ptr& error);

    static void except_hook(const std::exception_ptr& error);

    // For an error that leaves a thread without any handler, where no dialog
    // can be shown: the report goes to standard error and the log before the
    // process ends as the C++ runtime ends it.
    static void installTerminateHandler();

    // How the dialog is shown; exec() by default. Tests replace it.
    using Presenter = std::function<void(ErrorDialog&)>;
    static void setPresenter(Presenter presenter);

private:
    static void record(const QStringList& lines);
};
