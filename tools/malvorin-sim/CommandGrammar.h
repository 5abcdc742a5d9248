// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>

namespace malvorin::sim {

// The shapes of the commands the instrument knows, used to find where one
// command ends when several arrive joined on a link that has no terminator.
class CommandGrammar {
public:
    enum class Match {
        None,        // no known command starts like this
        Prefix,      // the start of a known command, more words must follow
        Complete,    // a whole command ending in a fixed word ("smu1 measure")
        CompleteArg, // a whole command ending in a free argument, which may still grow
    };

    static Match classify(const QList<QByteArray>& words);

    // Length of the head word ("smu1", "product", ...) that text starts with
    // at offset, or 0 when none does.
    static int headAt(const QByteArray& text, int offset);
};

} // namespace malvorin::sim
