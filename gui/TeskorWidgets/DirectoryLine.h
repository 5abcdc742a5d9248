// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

class QAction;

// A folder path that can be typed or chosen: the action `open` (shown by a
// FolderButton beside the line) is what the owner connects to a directory
// chooser.
class DirectoryLine : public QLineEdit {
    Q_OBJECT

public:
    explicit DirectoryLine(const QString& text = QString(), QWidget* parent = nullptr);

    QAction* open;
};
