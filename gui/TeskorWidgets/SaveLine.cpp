// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/SaveLine.h"

#include <QRegExp>
#include <QRegExpValidator>

// Gives a line edit a tooltip and a validator that the line owns as its child; the pattern also
// matches empty text, so a cleared line counts as acceptable.
SaveLine::SaveLine(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setToolTip(forbiddenCharactersTip());
    setValidator(new QRegExpValidator(QRegExp(QStringLiteral(R"([^\\/:*?"<>|]*)")), this));
}

QString SaveLine::forbiddenCharactersTip() {
    return QStringLiteral("Cannot contain any of the following:\n\\ / : * ? \" < > |");
}
