// SPDX-License-Identifier: MIT
#include "Dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

// Puts questions and choosers to the user through Qt's ready-made modal dialogs, each call
// blocking until it is answered. A cancelled text or path request becomes std::nullopt, and
// askYesNo() gives true for Yes alone, so dismissing the box counts as No.
bool Dialogs::askYesNo(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> Dialogs::askText(QWidget* parent, const QString& title,
                                        const QString& label, const QString& start) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, start, &ok);
    // The flag decides, not the text: an empty line that was accepted is returned as an empty
    // string.
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> Dialogs::openFile(QWidget* parent, const QString& title,
                                         const QString& startDir, const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(parent, title, startDir, filter);
    // Qt returns an empty path when the chooser is cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> Dialogs::saveFile(QWidget* parent, const QString& title,
                                         const QString& startPath, const QString& filter) {
    // The file need not exist yet; for one that does, Qt's dialog asks before accepting it.
    const QString path = QFileDialog::getSaveFileName(parent, title, startPath, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> Dialogs::chooseDirectory(QWidget* parent, const QString& title,
                                                const QString& startDir) {
    const QString path = QFileDialog::getExistingDirectory(parent, title, startDir);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
