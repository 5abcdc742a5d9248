// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/CommandGrammar.h"

#include <array>
#include <cstring>

namespace malvorin::sim {

namespace {

// One line per command shape. "SMU" is a current-source channel, "VS" a
// voltmeter channel, "#" a free argument, "a|b" alternative fixed words.
constexpr std::array kShapes{
    "product id",
    "serial",
    "zize hello",
    "eeprom set # #",
    "eeprom get #",
    "io digital write # #",
    "SMU set voltage|range|limiti|osr|enabled #",
    "SMU get range|osr|error",
    "SMU measure",
    "SMU oneshot #",
    "VS set osr|enabled #",
    "VS get osr",
    "VS measure",
};

// The first word of each shape in kShapes must be listed here, or a command starting with it is
// not cut off from the one before it. No head is the start of another, so their order does not
// matter.
constexpr std::array kHeads{"smu1",    "smu2",   "vsense1", "vsense2", "io",
                            "product", "serial", "eeprom",  "zize"};

bool wordFits(const QByteArray& pattern, const QByteArray& word) {
    if (pattern == "#") {
        return true;
    }
    if (pattern == "SMU") {
        return word == "smu1" || word == "smu2";
    }
    if (pattern == "VS") {
        return word == "vsense1" || word == "vsense2";
    }
    // A pattern without a bar splits into a single item, so plain fixed words and alternatives
    // share this test.
    return pattern.split('|').contains(word);
}

CommandGrammar::Match matchShape(const QList<QByteArray>& shape, const QList<QByteArray>& words) {
    using Match = CommandGrammar::Match;
    // Also keeps shape[i] in range in the loop below.
    if (words.size() > shape.size()) {
        return Match::None;
    }
    for (int i = 0; i < words.size(); ++i) {
        if (!wordFits(shape[i], words[i])) {
            return Match::None;
        }
    }
    // "smu1 set voltage" fits three of four words and is a Prefix; an empty word list is one too.
    if (words.size() < shape.size()) {
        return Match::Prefix;
    }
    // "smu1 set voltage 0.5" is CompleteArg because the next byte could make the argument 0.55.
    return shape.back() == "#" ? Match::CompleteArg : Match::Complete;
}

// The shapes cut into words once.
const QList<QList<QByteArray>>& shapes() {
    static const QList<QList<QByteArray>> table = [] {
        QList<QList<QByteArray>> out;
        for (const char* text : kShapes) {
            out.append(QByteArray(text).split(' '));
        }
        return out;
    }();
    return table;
}

} // namespace

CommandGrammar::Match CommandGrammar::classify(const QList<QByteArray>& words) {
    Match best = Match::None;
    for (const QList<QByteArray>& shape : shapes()) {
        const Match m = matchShape(shape, words);
        // A whole command ends the search, while a Prefix is just remembered, since a later shape
        // may still match in full.
        if (m == Match::Complete || m == Match::CompleteArg) {
            return m;
        }
        if (m == Match::Prefix) {
            best = m;
        }
    }
    return best;
}

int CommandGrammar::headAt(const QByteArray& text, int offset) {
    for (const char* head : kHeads) {
        const auto length = static_cast<int>(std::strlen(head));
        // The length test must come first: it stops memcmp from reading past the end of the text.
        if (text.size() - offset >= length &&
            std::memcmp(text.constData() + offset, head, static_cast<std::size_t>(length)) == 0) {
            return length;
        }
    }
    return 0;
}

} // namespace malvorin::sim
