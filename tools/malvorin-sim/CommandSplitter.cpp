// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/CommandSplitter.h"

#include "tools/malvorin-sim/CommandGrammar.h"

namespace malvorin::sim {

namespace {

// Turns a byte stream into whole commands by looking for line ends, known head words and complete
// shapes. feed() appends to the buffer, cuts what it can and keeps the unfinished tail for the
// next call. flush() cuts the same way but then empties the buffer, whatever the tail holds. Both
// leave the cutting of joined commands to splitJoined().
QList<QByteArray> wordsOf(const QByteArray& text) {
    QList<QByteArray> words;
    for (const QByteArray& w : text.split(' ')) {
        if (!w.isEmpty()) {
            words.append(w);
        }
    }
    return words;
}

int lineEnd(const QByteArray& text, int from) {
    for (int i = from; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            return i;
        }
    }
    return -1;
}

bool isComplete(CommandGrammar::Match m) {
    return m == CommandGrammar::Match::Complete || m == CommandGrammar::Match::CompleteArg;
}

} // namespace

void CommandSplitter::emitTrimmed(const QByteArray& text, QList<QByteArray>& out) {
    const QByteArray command = text.trimmed();
    if (!command.isEmpty()) {
        out.append(command);
    }
}

int CommandSplitter::splitJoined(const QByteArray& text, int begin, int end,
                                 QList<QByteArray>& out) {
    int start = begin;
    // Starts one byte in, because a cut at begin would give an empty command.
    for (int at = begin + 1; at < end; ++at) {
        // A run that fills the input buffer without ending is taken as it is.
        const bool full = at - start >= kMaxCommandBytes;
        // In "smu1 set voltage 0.5smu1 measure" the second head is found at offset 20, and the
        // text before it is a whole command, so the cut falls there. A head word inside an
        // unfinished command does not cut it.
        if (full || (CommandGrammar::headAt(text, at) != 0 &&
                     isComplete(CommandGrammar::classify(wordsOf(text.mid(start, at - start)))))) {
            emitTrimmed(text.mid(start, at - start), out);
            start = at;
        }
    }
    return start;
}

QList<QByteArray> CommandSplitter::feed(const QByteArray& bytes) {
    buffer_.append(bytes);
    QList<QByteArray> out;
    int start = 0;
    for (int end = lineEnd(buffer_, start); end >= 0; end = lineEnd(buffer_, start)) {
        const int rest = splitJoined(buffer_, start, end, out);
        // A line end closes the rest even when it is no known command. The empty piece between a
        // carriage return and a line feed is dropped by emitTrimmed().
        emitTrimmed(buffer_.mid(rest, end - rest), out);
        start = end + 1;
    }
    buffer_ = buffer_.mid(splitJoined(buffer_, start, buffer_.size(), out));
    // CompleteArg is left in the buffer on purpose: more digits may follow in the next read, and
    // flush() ends it otherwise.
    if (buffer_.size() >= kMaxCommandBytes ||
        CommandGrammar::classify(wordsOf(buffer_)) == CommandGrammar::Match::Complete) {
        emitTrimmed(buffer_, out);
        buffer_.clear();
    }
    // Leftover blanks must not make hasPending() report a command.
    if (buffer_.trimmed().isEmpty()) {
        buffer_.clear();
    }
    return out;
}

QList<QByteArray> CommandSplitter::flush() {
    QList<QByteArray> out;
    const int rest = splitJoined(buffer_, 0, buffer_.size(), out);
    emitTrimmed(buffer_.mid(rest), out);
    buffer_.clear();
    return out;
}

} // namespace malvorin::sim
