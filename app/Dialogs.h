// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

class QWidget;

// The questions and choosers the window puts to the user. The window asks
// through this interface so that tests can answer in place of a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A Yes/No question with No as the default; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text);
    // A line of text, starting as `text`; nothing when cancelled.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title,
                                           const QString& label, const QString& text = QString());
    // An existing file; nothing when cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title,
                                            const QString& startDir, const QString& filter);
    // A file to write, offered in `startPath`; nothing when cancelled.
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& title,
                                            const QString& startPath, const QString& filter);
    // An existing folder; nothing when cancelled.
    virtual std::optional<QString> chooseDirectory(QWidget* parent, const QString& title,
                                                   const QString& startDir);
};
