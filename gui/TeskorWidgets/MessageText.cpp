// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/MessageText.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTime>
#include <QUrl>
#include <array>
#include <utility>

namespace {

struct LineColour {
    const char* code;
    const char* hex;
};

constexpr std::array<LineColour, 3> lineColours{{
    {"r", "#AC1B2C"},
    {"g", "#009639"},
    {"b", "#39499C"},
}};

} // namespace

MessageText::MessageText(QWidget* parent) : QTextEdit(parent) {
    // setReadOnly resets the interaction flags, so links are enabled after it.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    viewport()->setMouseTracking(true);
}

QString MessageText::colouredBody(const QString& text, const QString& colour) {
    for (const auto& entry : lineColours) {
        if (colour == QLatin1String(entry.code))
            return QStringLiteral("<span style='color:%1'>").arg(QLatin1String(entry.hex)) + text +
                   QStringLiteral("</span>");
    }
    return text;
}

void MessageText::addText(const QString& text, const QString& colour) {
    // append decides per paragraph whether it is markup, so coloured lines and
    // links render as HTML while plain messages stay plain.
    append(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(": ") +
           colouredBody(text, colour));
}

void MessageText::openLink(const QString& href) {
    QDesktopServices::openUrl(QUrl(href));
}

void MessageText::mousePressEvent(QMouseEvent* event) {
    m_pressedAnchor = event->button() == Qt::LeftButton ? anchorAt(event->pos()) : QString();
    QTextEdit::mousePressEvent(event);
}

void MessageText::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    const QString pressed = std::exchange(m_pressedAnchor, QString());
    if (event->button() == Qt::LeftButton && !pressed.isEmpty() &&
        anchorAt(event->pos()) == pressed)
        openLink(pressed);
}

void MessageText::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    if (event->buttons() == Qt::NoButton)
        viewport()->setCursor(anchorAt(event->pos()).isEmpty() ? Qt::IBeamCursor
                                                               : Qt::PointingHandCursor);
}

void MessageText::keyPressEvent(QKeyEvent* event) {
    // Tab moves the selection onto a link (keyboard link navigation); Enter
    // then opens it, as a click would.
    const bool activate = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QTextCursor cursor = textCursor();
    if (activate && cursor.hasSelection() && cursor.charFormat().isAnchor()) {
        openLink(cursor.charFormat().anchorHref());
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
