// SPDX-License-Identifier: MIT
#pragma once

#include <QTextEdit>

// The message log: read-only, one time-stamped line per message, optionally
// coloured. Links in a line open in the default web browser; everything else
// can only be selected.
class MessageText : public QTextEdit {
    Q_OBJECT

public:
    explicit MessageText(QWidget* parent = nullptr);

    // colour: "r" red, "g" green, "b" blue, anything else the default black.
    // The text is not escaped: a line may carry markup such as a link.
    void addText(const QString& text, const QString& colour = QString());

    // The body of a line before its time stamp: the text, wrapped in a
    // coloured span for a known colour code.
    static QString colouredBody(const QString& text, const QString& colour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static void openLink(const QString& href);

    // The link under the last left press; a click opens it only when the
    // release lands on the same link, so drag-selecting never opens anything.
    QString m_pressedAnchor;
};
