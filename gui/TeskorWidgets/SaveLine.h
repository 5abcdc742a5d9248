// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

// A file-name stem: refuses any edit that would bring in one of the
// characters Windows forbids in file names, and says which through `refused`.
class SaveLine : public QLineEdit {
    Q_OBJECT

public:
    explicit SaveLine(const QString& text = QString(), QWidget* parent = nullptr);

    // The two-line tooltip listing the refused characters; labels beside the
    // line show the same text.
    static QString forbiddenCharactersTip();
    // The forbidden characters in `text`, each once, in the order they come.
    static QString forbiddenIn(const QString& text);

signals:
    // A key or a paste brought in these characters; the line is unchanged.
    void refused(const QString& characters);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The text of the key being handled: what inputRejected refused.
    QString typing_;
    bool inKey_ = false;
};
