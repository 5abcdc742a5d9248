// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

class MessageText;

// Reads the window's message log back: the lines without their time stamps
// and the colour code each was written in.
class WindowLog {
public:
    explicit WindowLog(const MessageText* log) : log_(log) {}

    QStringList lines() const;
    int size() const { return int(lines().size()); }
    int count(const QString& line) const { return int(lines().count(line)); }
    bool contains(const QString& line) const { return lines().contains(line); }
    int indexOf(const QString& line, int from = 0) const {
        return int(lines().indexOf(line, from));
    }
    // "r", "g", "b" or "" (black) for the line at index; "?" for another colour.
    QString colourAt(int index) const;
    // The colour of the last line with this text; "-" when there is none.
    QString colourOf(const QString& line) const;

private:
    const MessageText* log_;
};
