// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>

namespace malvorin::sim {

// Cuts the byte stream of one link into commands. The host sends commands
// without a terminator, and a serial line may deliver two of them in one
// read ("smu1 set voltage 0.5smu1 measure"), so a command ends:
//  - where a known head word begins right after a complete command;
//  - at once when it is complete and ends in a fixed word ("smu1 measure");
//  - at a line feed or carriage return (for people typing in a terminal);
//  - when the link goes quiet: the owner calls flush() after a short pause,
//    which is also what ends a command whose last argument might still grow.
class CommandSplitter {
public:
    // Appends bytes; returns the commands that are certainly complete.
    QList<QByteArray> feed(const QByteArray& bytes);
    // The link went quiet: whatever is buffered is taken as commands.
    QList<QByteArray> flush();
    bool hasPending() const { return !buffer_.isEmpty(); }

    // An instrument has a finite input buffer: a run of bytes this long
    // without a command end is taken as one (unknown) command.
    static constexpr int kMaxCommandBytes = 1024;

private:
    // Emits the commands that text[begin, end) certainly holds; returns
    // where the unfinished rest begins.
    static int splitJoined(const QByteArray& text, int begin, int end, QList<QByteArray>& out);
    static void emitTrimmed(const QByteArray& text, QList<QByteArray>& out);

    QByteArray buffer_;
};

} // namespace malvorin::sim
