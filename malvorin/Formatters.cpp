// SPDX-License-Identifier: MIT
#include "Formatters.h"

#include "Errors.h"
#include "Logging.h"
#include "NumberText.h"

#include <QRegularExpression>
#include <QString>
#include <array>
#include <functional>

namespace malvorin {
namespace {

// The instrument writes numbers with an optional sign and a lower-case "e"
// exponent of at most a minus sign; the exponent may carry a fraction, which
// the real parser then rejects.
const QString numberPattern = QStringLiteral(R"([-+]?[0-9]+(\.[0-9]+)?(e-?[0-9]+(\.[0-9]+)?)?)");

// The non-capturing group makes both anchors bind the whole pattern, and \z, unlike $, does not
// let a final newline slip past. The patterns admit that newline themselves with \n?.
QRegularExpression wholeText(const QString& pattern) {
    QRegularExpression re(QStringLiteral("\\A(?:%1)\\z").arg(pattern));
    re.optimize();
    return re;
}

// Built once; matching is reentrant, so every device and thread shares them.
// The bracket patterns repeat possessively ("++"): an element can never hold
// the closing "]", so giving characters back could not produce a match, and
// not keeping those backtracking points lets replies of any length match.
const QRegularExpression& reMatrix() {
    // Each element is a pair, so only two-column rows match: "[1,2;3,4]" does, "[1,2,3]" does not.
    // A semicolon may also follow the last pair.
    static const QRegularExpression re =
        wholeText(QStringLiteral("(\\[(%1,%1(;?))++\\])\\n?").arg(numberPattern));
    return re;
}

const QRegularExpression& reArray() {
    static const QRegularExpression re =
        wholeText(QStringLiteral("(\\[(%1(;?))++\\])\\n?").arg(numberPattern));
    return re;
}

const QRegularExpression& reNumber() {
    static const QRegularExpression re = wholeText(QStringLiteral("%1\\n?").arg(numberPattern));
    return re;
}

// Loaded with the library, so the first reply does not pay for compiling.
[[maybe_unused]] const bool patternsBuilt = (reMatrix(), reArray(), reNumber(), true);

bool matches(const QRegularExpression& re, const std::string& text) {
    return re.match(QString::fromStdString(text)).hasMatch();
}

// Treats chars as a set and cuts from both ends only; text made up wholly of such characters gives
// an empty view. The result points into the caller's text.
std::string_view trim(std::string_view text, std::string_view chars) {
    const auto first = text.find_first_not_of(chars);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(chars);
    return text.substr(first, last - first + 1);
}

// Keeps empty pieces, so n separators give n + 1 pieces: "1;;2" gives "1", "" and "2". Even empty
// text yields one piece, so callers may use front() unchecked. The views borrow from text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

// Turns a failed parse into ParseError for the number, array and matrix conversions alike. A
// pattern match in process_auto only picks the conversion; the parse here still decides.
double real(std::string_view text) {
    if (auto value = parseReal(text))
        return *value;
    throw ParseError("Not a number: '" + std::string(text) + "'");
}

Vector reals(std::string_view text, char separator) {
    Vector values;
    for (auto piece : split(text, separator))
        values.push_back(real(piece));
    return values;
}

// Guards the conversions that cannot work without text; "none" and "auto" accept a missing reply
// instead. The reference points into the caller's optional.
const std::string& present(const std::optional<std::string>& text) {
    if (!text)
        throw ParseError("No reply to format (the device has no open connection)");
    return *text;
}

using Conversion = std::function<Reply(const std::optional<std::string>&)>;

struct Formatter {
    std::string_view name;
    Conversion convert;
};

// Built on first use and never changed, so the pointers that find returns stay valid.
const std::array<Formatter, 6>& formatters() {
    static const std::array<Formatter, 6> table{{
        {"strip", [](const auto& t) { return Reply(process_strip(present(t))); }},
        {"array", [](const auto& t) { return Reply(process_array(present(t))); }},
        {"matrix", [](const auto& t) { return Reply(process_matrix(present(t))); }},
        {"number", [](const auto& t) { return Reply(process_number(present(t))); }},
        {"none", [](const auto& t) { return t ? Reply(*t) : Reply(); }},
        {"auto", [](const auto& t) { return process_auto(t); }},
    }};
    return table;
}

const Formatter* find(std::string_view name) {
    for (const auto& f : formatters())
        if (f.name == name)
            return &f;
    return nullptr;
}

// The semicolon is included so that "[1;2;]" trims to "1;2" and split leaves no empty last piece.
constexpr std::string_view stripChars = "\n[];";

} // namespace

std::string process_strip(std::string_view text) {
    return std::string(trim(text, stripChars));
}

Vector process_array(std::string_view text) {
    return reals(trim(text, stripChars), ';');
}

// Semicolons part the rows and commas the columns: "[1,2;3,4]" becomes {1,2} and {3,4}. Rows are
// not checked for equal length.
Matrix process_matrix(std::string_view text) {
    Matrix rows;
    for (auto row : split(trim(text, stripChars), ';'))
        rows.push_back(reals(row, ','));
    return rows;
}

// Unlike the array and matrix conversions this does not trim, so a final newline reaches
// parseReal.
double process_number(std::string_view text) {
    return real(text);
}

// At most one pattern can fit: a matrix needs commas, an array has brackets without commas, and a
// number has neither. "[5]" is therefore an array of one.
Reply process_auto(const std::optional<std::string>& text) {
    if (!text)
        return {};
    const std::string& t = *text;
    if (matches(reMatrix(), t))
        return process_matrix(t);
    if (matches(reArray(), t))
        return process_array(t);
    if (matches(reNumber(), t))
        return process_number(t);
    if (t.find('\n') == std::string::npos)
        return t;
    // Only text with a newline gets here: "ready\n" comes back as the plain string "ready", while
    // "a\nb\n" becomes two lines. Brackets and semicolons at the ends go too.
    const auto pieces = split(trim(t, stripChars), '\n');
    if (pieces.size() == 1)
        return std::string(pieces.front());
    return Lines(pieces.begin(), pieces.end());
}

// Lets a caller test a name without the warning that format logs for an unknown one.
bool hasFormatter(std::string_view name) {
    return find(name) != nullptr;
}

Reply format(std::string_view name, const std::optional<std::string>& text) {
    if (const auto* f = find(name))
        return f->convert(text);
    logging::libraryLogger()->warn("Formatter not found");
    return text ? Reply(*text) : Reply();
}

} // namespace malvorin
