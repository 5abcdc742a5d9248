// SPDX-License-Identifier: MIT
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace malvorin::cli {

// The command-line conventions of the project's programs, on Qt's parser:
// GNU long options as "--opt=value" or "--opt value" (the value may begin
// with a dash: "--vmax -5"), "--" ends the options, and a usage problem is
// one line that names the option:
//   "unknown option --frequency", "--vmax needs a value",
//   "--vmax given more than once", "--no-save takes no value".
// Help and version are options like the others; the caller prints them.
class OptionParser {
public:
    explicit OptionParser(const QList<QCommandLineOption>& options);

    // -h/--help, then an option with a value for each (name, value's word),
    // then the switches: a program's options from its two tables.
    template <typename ValueOptions, typename Switches>
    static QList<QCommandLineOption> optionsOf(const ValueOptions& valueOptions,
                                               const Switches& switches) {
        QList<QCommandLineOption> options{
            QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QString())};
        for (const auto& [name, valueName] : valueOptions)
            options << QCommandLineOption(QString::fromLatin1(name), QString(),
                                          QString::fromLatin1(valueName));
        for (const char* name : switches)
            options << QCommandLineOption(QString::fromLatin1(name), QString());
        return options;
    }

    // Options after the first positional argument are positional as well:
    // what follows a subcommand's name belongs to the subcommand.
    void stopAtFirstPositional();
    // An argument that reads as a negative number ("-0.25") is positional
    // rather than a cluster of short options, except as an option's value.
    void takeNegativeNumbersAsPositional();

    // Arguments after the program name; the problem, or nullopt.
    std::optional<QString> parse(const QStringList& arguments);

    bool isSet(const QString& name) const { return parser_.isSet(name); }
    QString value(const QString& name) const { return parser_.value(name); }
    QStringList positionalArguments() const;

private:
    const QCommandLineOption* find(const QString& name) const;
    static QString spelled(const QString& name);
    QStringList protectNumbers(const QStringList& arguments);
    std::optional<QString> repeatedOption() const;
    std::optional<QString> problemOf(const QStringList& arguments) const;

    QCommandLineParser parser_;
    QList<QCommandLineOption> options_;
    bool numbersPositional_ = false;
    QStringList protected_; // the arguments that the placeholder stands for, in order
};

} // namespace malvorin::cli
