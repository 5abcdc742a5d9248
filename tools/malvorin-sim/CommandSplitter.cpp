// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/CommandSplitter.h"

#include "tools/malvorin-sim/CommandGrammar.h"

namespace malvorin::sim {

namespace {

QList<QByteArray> wordsOf(const QByteArray& text) {
    QList<QByteArray> words;
    for (const QByteArray& w : text.split(' ')) {
        if (!w.isEmpty()) {
            words.append(w);
        }
    }
    return words;
}

int lineEnd(const QByteArray& text) {
    for (int i = 0; i < text.size(); ++i) {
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

void CommandSplitter::splitJoined(QByteArray& segment, QList<QByteArray>& out) {
    for (int at = 1; at < segment.size(); ++at) {
        if (CommandGrammar::headAt(segment, at) == 0) {
            continue;
        }
        if (isComplete(CommandGrammar::classify(wordsOf(segment.left(at))))) {
            emitTrimmed(segment.left(at), out);
            segment = segment.mid(at);
            at = 0;
        }
    }
}

QList<QByteArray> CommandSplitter::feed(const QByteArray& bytes) {
    buffer_.append(bytes);
    QList<QByteArray> out;
    for (int end = lineEnd(buffer_); end >= 0; end = lineEnd(buffer_)) {
        QByteArray segment = buffer_.left(end);
        splitJoined(segment, out);
        emitTrimmed(segment, out);
        buffer_ = buffer_.mid(end + 1);
    }
    splitJoined(buffer_, out);
    if (CommandGrammar::classify(wordsOf(buffer_)) == CommandGrammar::Match::Complete ||
        buffer_.size() >= kMaxCommandBytes) {
        emitTrimmed(buffer_, out);
        buffer_.clear();
    }
    if (buffer_.trimmed().isEmpty()) {
        buffer_.clear();
    }
    return out;
}

QList<QByteArray> CommandSplitter::flush() {
    QList<QByteArray> out;
    splitJoined(buffer_, out);
    emitTrimmed(buffer_, out);
    buffer_.clear();
    return out;
}

} // namespace malvorin::sim
