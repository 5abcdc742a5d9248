// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

// The warning line under the plots: read-only, large red text from the style
// sheet. A warning wider than the line ends in "…" instead of being cut off
// mid-word; text(), the tooltip the window sets and the log hold it whole.
class ErrorLine : public QLineEdit {
    Q_OBJECT

public:
    explicit ErrorLine(QWidget* parent = nullptr);

    // The text as painted at the line's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};
