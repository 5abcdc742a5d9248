// SPDX-License-Identifier: MIT
#include "ScriptedDialogs.h"

namespace {

// Replays a test's prepared answers where the window would open a dialog. A question is first
// appended to the shared script's `asked` list, then the queue for its kind gives up its front
// answer, so answers come out in the order the test queued them. An empty queue gives the fallback
// and stays empty.
template <typename T> T next(std::deque<T>& answers, T fallback) {
    if (answers.empty())
        return fallback;
    // Copied before the pop, which destroys the front element.
    T answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

bool ScriptedDialogs::askYesNo(QWidget*, const QString& title, const QString& text) {
    script_.asked << title + QLatin1Char('|') + text;
    return next(script_.yesNo, false);
}

std::optional<QString> ScriptedDialogs::askText(QWidget*, const QString& title,
                                                const QString& label, const QString& text) {
    script_.asked << title + QLatin1Char('|') + label +
                         (text.isEmpty() ? QString() : QLatin1Char('|') + text);
    // The type is spelled out because deduction would see two different types in the queue and
    // `std::nullopt`.
    return next<std::optional<QString>>(script_.texts, std::nullopt);
}

std::optional<QString> ScriptedDialogs::openFile(QWidget*, const QString& title,
                                                 const QString& startDir, const QString& filter) {
    script_.asked << title + QLatin1Char('|') + startDir + QLatin1Char('|') + filter;
    return next<std::optional<QString>>(script_.files, std::nullopt);
}

std::optional<QString> ScriptedDialogs::chooseDirectory(QWidget*, const QString& title,
                                                        const QString& startDir) {
    script_.asked << title + QLatin1Char('|') + startDir;
    return next<std::optional<QString>>(script_.directories, std::nullopt);
}

std::optional<QString> ScriptedDialogs::saveFile(QWidget*, const QString& title,
                                                 const QString& startPath, const QString&) {
    // The filter is not recorded here, unlike in openFile.
    script_.asked << title + QLatin1Char('|') + startPath;
    return next<std::optional<QString>>(script_.saveFiles, std::nullopt);
}
