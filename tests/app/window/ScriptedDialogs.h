// SPDX-License-Identifier: MIT
#pragma once

#include "app/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

// Answers the window's questions in place of a person: each kind of question
// takes the next queued answer (No, cancel when none is queued) and every
// question asked is recorded as "title|text".
class ScriptedDialogs : public Dialogs {
public:
    struct Script {
        std::deque<bool> yesNo;
        std::deque<std::optional<QString>> texts;
        std::deque<std::optional<QString>> files;
        std::deque<std::optional<QString>> directories;
        std::deque<std::optional<QString>> saveFiles;
        QStringList asked;
    };

    // The script lives with the test; the window owns this object.
    explicit ScriptedDialogs(Script& script) : script_(script) {}

    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override;
    // Records "title|label|start text" when a start text is given.
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& text = QString()) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& startDir,
                                    const QString& filter) override;
    std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& startPath,
                                    const QString& filter) override;
    std::optional<QString> chooseDirectory(QWidget* parent, const QString& title,
                                           const QString& startDir) override;

private:
    Script& script_;
};
