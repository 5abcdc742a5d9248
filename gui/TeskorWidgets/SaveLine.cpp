// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/SaveLine.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QRegExp>
#include <QRegExpValidator>
#include <QScopedValueRollback>

namespace {

// Keeps characters that Windows bars from file names out of a line edit: the validator blocks the
// edit, and the inputRejected handler picks the barred characters out of the key's text or the
// clipboard and reports them through `refused`.
const QString forbidden = QStringLiteral("\\/:*?\"<>|");

} // namespace

SaveLine::SaveLine(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setToolTip(forbiddenCharactersTip());
    setValidator(new QRegExpValidator(QRegExp(QStringLiteral(R"([^\\/:*?"<>|]*)")), this));
    // The validator refuses the edit; this says what it refused: the key's
    // text, or else (a paste, a drop) what the clipboard holds.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        const QString characters =
            forbiddenIn(inKey_ ? typing_ : QApplication::clipboard()->text());
        if (!characters.isEmpty())
            emit refused(characters);
    });
}

QString SaveLine::forbiddenCharactersTip() {
    return QStringLiteral("Cannot contain any of the following:\n\\ / : * ? \" < > |");
}

QString SaveLine::forbiddenIn(const QString& text) {
    QString found;
    // Checking `found` as well drops repeats: "a?b*?" gives "?*".
    for (const QChar c : text)
        if (forbidden.contains(c) && !found.contains(c))
            found += c;
    return found;
}

void SaveLine::keyPressEvent(QKeyEvent* event) {
    // Both are set before the base call because inputRejected fires inside it; the rollbacks
    // restore the old values on return, so a later mouse paste reads the clipboard.
    const QScopedValueRollback<bool> inKey(inKey_, true);
    const QScopedValueRollback<QString> typing(typing_, event->text());
    QLineEdit::keyPressEvent(event);
}
