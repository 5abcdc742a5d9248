// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/ErrorLine.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// QLineEdit's own margin between its contents rectangle and the text.
constexpr int textMargin = 2;

} // namespace

// Blocks typing into the line, while setText from code still works.
ErrorLine::ErrorLine(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
}

QRect ErrorLine::textArea() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins()).adjusted(textMargin, 0, -textMargin, 0);
}

QString ErrorLine::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, textArea().width());
}

void ErrorLine::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    // What fits, and a selection being made, are painted as any line's.
    if (shown == text() || hasSelectedText()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(font());
    painter.drawText(textArea(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
