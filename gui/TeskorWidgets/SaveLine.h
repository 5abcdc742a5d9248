// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

// A file-name stem: refuses, silently, any edit that would bring in one of the
// characters Windows forbids in file names.
class SaveLine : public QLineEdit {
    Q_OBJECT

public:
    explicit SaveLine(const QString& text = QString(), QWidget* parent = nullptr);

    // The two-line tooltip listing the refused characters; labels beside the
    // line show the same text.
    static QString forbiddenCharactersTip();
};
