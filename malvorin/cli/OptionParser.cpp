// SPDX-License-Identifier: MIT
#include "OptionParser.h"

#include "malvorin/NumberText.h"

#include <QMap>

namespace malvorin::cli {
namespace {

// Stands in for a protected argument while Qt's parser reads the line; an
// argument that happens to equal it is protected too, so the order holds.
const QString placeholder = QStringLiteral("\x01");
// Serves both as the argument that ends the options and as the prefix that tells a long option
// from a short one.
const QString endOfOptions = QStringLiteral("--");

// Both tests are needed: "5" has no dash and cannot be taken for an option, while "-x" has one but
// is no number.
bool readsAsNegativeNumber(const QString& argument) {
    return argument.startsWith(QLatin1Char('-')) && parseReal(argument.toStdString()).has_value();
}

} // namespace

// The list is kept beside Qt's parser because find() looks options up by name in it and returns
// pointers into it.
OptionParser::OptionParser(const QList<QCommandLineOption>& options) : options_(options) {
    parser_.addOptions(options);
}

void OptionParser::stopAtFirstPositional() {
    parser_.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
}

void OptionParser::takeNegativeNumbersAsPositional() {
    numbersPositional_ = true;
}

std::optional<QString> OptionParser::parse(const QStringList& arguments) {
    const QStringList args = numbersPositional_ ? protectNumbers(arguments) : arguments;
    // Qt skips the first item as the program's name, so one is put in front. parse() reports
    // failure by its result and leaves the wording to problemOf().
    if (!parser_.parse(QStringList{QStringLiteral("program")} + args))
        return problemOf(args);
    return repeatedOption();
}

// The first placeholder gets the first protected argument back, the second the next, and so on.
// With no numbers protected the list is empty and nothing is replaced.
QStringList OptionParser::positionalArguments() const {
    QStringList positional = parser_.positionalArguments();
    int next = 0;
    for (QString& argument : positional)
        if (argument == placeholder && next < protected_.size())
            argument = protected_[next++];
    return positional;
}

const QCommandLineOption* OptionParser::find(const QString& name) const {
    for (const auto& option : options_)
        if (option.names().contains(name))
            return &option;
    return nullptr;
}

QString OptionParser::spelled(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Turns "X -5 --format strip" into X, the placeholder, --format, strip, and keeps "-5" in
// `protected_`. Clearing that list first keeps an earlier parse out of the result.
QStringList OptionParser::protectNumbers(const QStringList& arguments) {
    QStringList out;
    protected_.clear();
    bool valueNext = false;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // The value of the option before it, even when it looks like a number: a placeholder here
        // would never be put back, since only positional arguments are restored.
        if (valueNext) {
            out << argument;
            valueNext = false;
            continue;
        }
        if (argument == placeholder || readsAsNegativeNumber(argument)) {
            protected_ << argument;
            out << placeholder;
            continue;
        }
        out << argument;
        optionsEnded = optionsEnded || argument == endOfOptions;
        // After "--" nothing is an option any more, and "--format=strip" carries its own value, so
        // neither claims the next argument.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument.contains(QLatin1Char('=')))
            continue;
        const QCommandLineOption* option =
            find(argument.mid(argument.startsWith(endOfOptions) ? 2 : 1));
        valueNext = option && !option->valueName().isEmpty();
    }
    return out;
}

// Qt lists a name for each occurrence. Counting under the option's last name makes "-h --help" two
// uses of --help.
std::optional<QString> OptionParser::repeatedOption() const {
    QMap<QString, int> seen;
    for (const QString& name : parser_.optionNames()) {
        const QCommandLineOption* option = find(name);
        if (option && ++seen[option->names().last()] > 1)
            return spelled(option->names().last()) + QStringLiteral(" given more than once");
    }
    return std::nullopt;
}

// Qt's parser stops at the first problem and words it in its own way; this
// names the option in the programs' words.
std::optional<QString> OptionParser::problemOf(const QStringList& arguments) const {
    if (!parser_.unknownOptionNames().isEmpty())
        return QStringLiteral("unknown option ") + spelled(parser_.unknownOptionNames().first());
    // A value can be missing only at the end of the line, because Qt otherwise takes the next
    // argument as the value.
    if (!arguments.isEmpty() && arguments.last().startsWith(QLatin1Char('-'))) {
        const QString& last = arguments.last();
        const QCommandLineOption* option = find(last.mid(last.startsWith(endOfOptions) ? 2 : 1));
        if (option && !option->valueName().isEmpty())
            return last + QStringLiteral(" needs a value");
    }
    for (const QString& argument : arguments) {
        if (argument == endOfOptions)
            break;
        if (!argument.startsWith(endOfOptions) || !argument.contains(QLatin1Char('=')))
            continue;
        // The part before the first "=": "--no-response=1" gives no-response, a switch, and so
        // "--no-response takes no value".
        const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
        const QCommandLineOption* option = find(name);
        if (option && option->valueName().isEmpty())
            return spelled(name) + QStringLiteral(" takes no value");
    }
    // Whatever the cases above do not recognise keeps Qt's own wording.
    return parser_.errorText();
}

} // namespace malvorin::cli
