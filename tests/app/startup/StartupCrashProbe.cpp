// SPDX-License-Identifier: MIT
// Not a test: the program's own start-up with the real main window, except
// that the crash dialog is described on standard output and then dismissed
// with its OK button, as a user would, so a test can follow a failing start.
#include "app/CrashReporter.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "gui/TeskorWidgets/ErrorDialog.h"
#include "malvorin/Console.h"

#include <QAbstractButton>
#include <QTimer>
#include <algorithm>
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
    Console::out(QStringLiteral("title: ") + dialog.windowTitle() + QLatin1Char('\n'));
    Console::out(QStringLiteral("text: ") + text + QLatin1Char('\n'));
    Console::out(QStringLiteral("icon: ") +
                 (dialog.icon() == QMessageBox::Critical ? QStringLiteral("critical")
                                                         : QStringLiteral("other")) +
                 QLatin1Char('\n'));
    Console::out(QStringLiteral("buttons: %1\n").arg(standardButtonCount(dialog)));
}

} // namespace

// The streams as the program's own main() sets them: UTF-8, byte for byte.
int main(int argc, char** argv) {
    Console::prepare();
    CrashReporter::setPresenter([](ErrorDialog& dialog) {
        describe(dialog);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.button(QMessageBox::Ok)->click(); });
        const int result = dialog.exec();
        Console::out(QStringLiteral("dismissed: ") +
                     (result == QMessageBox::Ok ? QStringLiteral("ok") : QStringLiteral("other")) +
                     QLatin1Char('\n'));
    });
    return Startup::programMain(argc, argv, [] { return std::make_unique<MainWindow>(); });
}
