// SPDX-License-Identifier: MIT
// Not a test: the program's own start-up with the real main window, except
// that the crash dialog is described on standard output and then dismissed
// with its OK button, as a user would, so a test can follow a failing start.
#include "app/CrashReporter.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "gui/TeskorWidgets/ErrorDialog.h"

#include <QAbstractButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The details button that the report adds is no answer to the dialog.
int standardButtonCount(const QMessageBox& box) {
    const auto buttons = box.buttons();
    return int(std::count_if(buttons.begin(), buttons.end(), [&](QAbstractButton* b) {
        return box.standardButton(b) != QMessageBox::NoButton;
    }));
}

void describe(const ErrorDialog& dialog) {
    const QString text = QString(dialog.text()).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::printf("title: %s\n", qPrintable(dialog.windowTitle()));
    std::printf("text: %s\n", qPrintable(text));
    std::printf("icon: %s\n", dialog.icon() == QMessageBox::Critical ? "critical" : "other");
    std::printf("buttons: %d\n", standardButtonCount(dialog));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    CrashReporter::setPresenter([](ErrorDialog& dialog) {
        describe(dialog);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.button(QMessageBox::Ok)->click(); });
        const int result = dialog.exec();
        std::printf("dismissed: %s\n", result == QMessageBox::Ok ? "ok" : "other");
        std::fflush(stdout);
    });
    return Startup::programMain(argc, argv, [] { return std::make_unique<MainWindow>(); });
}
