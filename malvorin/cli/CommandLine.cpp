// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include "OptionParser.h"
#include "fpp/Version.h"
#include "malvorin/Address.h"
#include "malvorin/Device.h"
#include "malvorin/Element.h"
#include "malvorin/Errors.h"
#include "malvorin/Formatters.h"
#include "malvorin/NumberText.h"
#include "malvorin/SerialUtils.h"
#include "malvorin/SocketConnection.h"

#include <QString>
#include <QStringList>
#include <charconv>
#include <exception>
#include <optional>
#include <ostream>

namespace malvorin::cli {
namespace {

// Raised while reading the arguments; ends the command with exit code 2.
struct UsageError {
    // Printed after the command's name, so it reads on from there, as in "takes no arguments". The
    // type is not a std::exception, which keeps exit code 2 apart from 1 in runSubcommand().
    std::string message;
};

// Shared by the top-level parser and those of the subcommands, so both spellings work in either
// place.
const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Shows the usage."));

std::string text(const QString& s) {
    return s.toStdString();
}

// The whole text must be the number: from_chars() stops at the x of "80x", so `end` falls short
// and the value is refused. With limits 1 and 65535, "70000" parses but is out of range; a number
// too big for int is caught through `ec`.
int integerOption(const std::string& name, const std::string& text, int lowest, int highest) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < lowest ||
        value > highest)
        throw UsageError{name + " needs a whole number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest) + ", not '" + text + "'"};
    return value;
}

double secondsOption(const std::string& name, const std::string& text) {
    const auto value = parseReal(text);
    // Written as a negated comparison so that NaN, which is not greater than zero, is refused
    // along with zero and negative values. An hour is the most accepted.
    if (!value || !(*value > 0) || *value > 3600)
        throw UsageError{name + " needs a positive number of seconds, not '" + text + "'"};
    return *value;
}

// The address as the user wrote it, refused here when it is malformed so
// that bad usage is told apart from a link that failed.
Address addressOption(const std::string& text) {
    try {
        return Address::parse(text);
    } catch (const AddressError& e) {
        throw UsageError{e.what()};
    }
}

// The caller owns the device. Failures here are link failures, not bad usage, since the address
// has already been parsed.
std::unique_ptr<Device> open(const Address& address) {
    if (address.isNetwork())
        return Device::Network(address.text());
    return Device::USB(address.text());
}

// Goes through Element, so a printed row looks the same as a vector rendered for a command.
std::string renderRow(const Vector& values) {
    return Element(values).render();
}

} // namespace

// Only references are kept: both streams must outlive this object.
CommandLine::CommandLine(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

const std::vector<CommandLine::Subcommand>& CommandLine::subcommands() {
    // Built on first use and then shared. The order is the order of the general help. A new
    // command needs only an entry here and its handler; run() and printHelp() walk the table.
    static const std::vector<Subcommand> table{
        {"ports",
         "malvorin ports\n  Lists the serial ports that can be opened now.\n",
         {},
         false,
         &CommandLine::ports},
        {"discover",
         "malvorin discover [--broadcast ADDR] [--port P] [--tcp-port P] [--timeout S]\n"
         "  Broadcasts the discovery request and prints each responder's IPv4 address,\n"
         "  one a line, in the order of the replies.\n"
         "  --broadcast ADDR  where to send the request (default 255.255.255.255)\n"
         "  --port P          the instruments' discovery port (default 8889)\n"
         "  --tcp-port P      the instruments' command port (default 8888)\n"
         "  --timeout S       seconds of quiet that end the collection (default 0.1)\n",
         {{"broadcast", "ADDR"}, {"port", "P"}, {"tcp-port", "P"}, {"timeout", "S"}},
         false,
         &CommandLine::discover},
        {"send",
         "malvorin send ADDRESS [--format NAME|null] [--no-response] WORD...\n"
         "  Sends the words as one command and prints the reply: its kind (absent, text,\n"
         "  real, vector, matrix, lines) on the first line, then the value.\n"
         "  ADDRESS        IPv4 or localhost, with :PORT (port 8888 by default), for the\n"
         "                 network; anything else names a serial port\n"
         "  --format NAME  auto (default), strip, array, matrix, number, none, or null for raw\n"
         "  --no-response  do not wait for a reply\n"
         "  --             the remaining arguments are words, even when they start with -\n"
         "  A negative number is a word.\n",
         {{"format", "NAME"}, {"no-response", nullptr}},
         true,
         &CommandLine::send},
        {"serial",
         "malvorin serial ADDRESS\n"
         "  Reads the instrument's serial number and prints its fields.\n",
         {},
         false,
         &CommandLine::serial},
    };
    return table;
}

// Takes the stream because help that was asked for goes to the output, while help shown for a
// missing command goes to the error stream.
void CommandLine::printHelp(std::ostream& stream) const {
    stream << "Usage: malvorin COMMAND [OPTIONS]\n"
              "       malvorin --help | --version\n"
              "Talks to a source measure unit over a serial port or TCP.\n"
              "Exit status: 0 done, 1 the instrument or the link failed, 2 bad usage.\n\n";
    for (const auto& s : subcommands())
        stream << s.usage << "\n";
}

// Returns the exit code so that a caller can report and leave in one statement. Handlers throw
// UsageError instead and get here through runSubcommand().
int CommandLine::usageError(const std::string& command, const std::string& message) {
    err_ << "malvorin " << command << ": " << message << "\n"
         << "Try 'malvorin " << command << " --help'.\n";
    return 2;
}

int CommandLine::run(const std::vector<std::string>& args) {
    QStringList arguments;
    for (const auto& a : args)
        arguments << QString::fromStdString(a);
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Shows the version."));
    OptionParser top({helpOption, version});
    // Leaves the options after the command's name to the second parser. In "send ADDR --format
    // strip", --format is unknown at this level and would otherwise be refused.
    top.stopAtFirstPositional();
    if (const auto problem = top.parse(arguments)) {
        err_ << "malvorin: " << text(*problem) << "\nTry 'malvorin --help'.\n";
        return 2;
    }
    // Tested before the version, so help wins when both are given.
    if (top.isSet(helpOption.names().first())) {
        printHelp(out_);
        return 0;
    }
    if (top.isSet(version.names().first())) {
        out_ << "malvorin " << fpp::version << "\n";
        return 0;
    }
    QStringList rest = top.positionalArguments();
    if (rest.isEmpty()) {
        printHelp(err_);
        return 2;
    }
    // Taking the name off leaves `rest` as exactly the subcommand's own arguments.
    const std::string name = text(rest.takeFirst());
    for (const auto& s : subcommands())
        if (name == s.name)
            return runSubcommand(s, rest);
    err_ << "malvorin: unknown command '" << name << "'\n"
         << "Try 'malvorin --help'.\n";
    return 2;
}

int CommandLine::runSubcommand(const Subcommand& s, const QStringList& arguments) {
    QList<QCommandLineOption> options{helpOption};
    // In Qt a value name makes an option expect a value; without one it is a switch.
    for (const auto& o : s.options)
        options << (o.valueName ? QCommandLineOption(QString::fromLatin1(o.name), QString(),
                                                     QString::fromLatin1(o.valueName))
                                : QCommandLineOption(QString::fromLatin1(o.name), QString()));
    OptionParser parser(options);
    // Has to come before parse(), which is where the numbers are hidden from Qt.
    if (s.negativeNumbersAreWords)
        parser.takeNegativeNumbersAsPositional();
    if (const auto problem = parser.parse(arguments))
        return usageError(s.name, text(*problem));
    // Checked before the handler runs, so "send --help" works without an ADDRESS. A parse error
    // still comes first.
    if (parser.isSet(helpOption.names().first())) {
        out_ << s.usage;
        return 0;
    }
    // Decides between the exit codes: a UsageError from the handler gives 2, a standard exception,
    // such as one from the link, gives 1.
    try {
        return (this->*s.handler)(parser);
    } catch (const UsageError& e) {
        return usageError(s.name, e.message);
    } catch (const std::exception& e) {
        err_ << "malvorin " << s.name << ": " << e.what() << "\n";
        return 1;
    }
}

int CommandLine::ports(const OptionParser& parser) {
    if (!parser.positionalArguments().isEmpty())
        throw UsageError{"takes no arguments"};
    // No ports found means no output and still exit code 0.
    for (const auto& name : serial_ports())
        out_ << name << "\n";
    return 0;
}

int CommandLine::discover(const OptionParser& parser) {
    if (!parser.positionalArguments().isEmpty())
        throw UsageError{"unknown argument '" + text(parser.positionalArguments().first()) + "'"};
    // Only options that were given are overwritten; the others keep the defaults of
    // DiscoveryOptions.
    DiscoveryOptions options;
    auto given = [&](const char* name) { return parser.isSet(QString::fromLatin1(name)); };
    auto value = [&](const char* name) { return text(parser.value(QString::fromLatin1(name))); };
    if (given("broadcast"))
        options.broadcast_address = value("broadcast");
    if (given("port"))
        options.discovery_port = integerOption("--port", value("port"), 1, 65535);
    if (given("tcp-port"))
        options.tcp_port = integerOption("--tcp-port", value("tcp-port"), 1, 65535);
    if (given("timeout"))
        options.timeout = secondsOption("--timeout", value("timeout"));
    for (const auto& device : Device::discover(options)) {
        // Over TCP the bare host is printed, without the port, so that a line can be used as an
        // address. Another kind of connection falls back to the device's own text.
        const auto* link = dynamic_cast<const SocketConnection*>(&device->connection());
        out_ << (link ? link->host() : device->toString()) << "\n";
    }
    return 0;
}

// Checks the address, the format and the words before it opens anything, so that bad usage never
// reaches the instrument.
int CommandLine::send(const OptionParser& parser) {
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        throw UsageError{"missing ADDRESS"};
    const Address address = addressOption(text(positional.front()));
    CallOptions options;
    if (parser.isSet(QStringLiteral("format"))) {
        const std::string name = text(parser.value(QStringLiteral("format")));
        if (name != "null" && !hasFormatter(name))
            throw UsageError{"--format must be auto, strip, array, matrix, number, none or null, "
                             "not '" +
                             name + "'"};
        // "null" is not a formatter's name: it becomes an empty optional, which asks for the raw
        // reply. "none" stays a name and selects a formatter.
        options.format = name == "null" ? std::nullopt : std::optional<std::string>(name);
    }
    options.response = !parser.isSet(QStringLiteral("no-response"));
    std::vector<Element> words;
    // Starts after the ADDRESS. By now the parser has put negative numbers back, so "-5" arrives
    // here as typed.
    for (const QString& word : positional.mid(1)) {
        if (word.isEmpty())
            throw UsageError{"a command WORD is empty"};
        words.emplace_back(text(word));
    }
    if (words.empty())
        throw UsageError{"missing the command WORDs"};
    auto device = open(address);
    // Both arguments are moved from and must not be used afterwards.
    const Reply reply = device->invoke(std::move(words), std::move(options));
    out_ << describe(reply);
    return 0;
}

int CommandLine::serial(const OptionParser& parser) {
    const QStringList positional = parser.positionalArguments();
    // The count is exact, and the message depends on which side of one it falls.
    if (positional.size() != 1)
        throw UsageError{positional.isEmpty() ? "missing ADDRESS" : "takes only the ADDRESS"};
    // The address is parsed before open() is called, so a malformed one ends with exit code 2 and
    // a failed link with 1.
    auto device = open(addressOption(text(positional.front())));
    const SerialNumber s = device->serial();
    out_ << "board_number=" << s.board_number << " week=" << s.week << " year=" << s.year
         << " model=" << s.model << " product=" << s.product << "\n";
    return 0;
}

// A reply that matches none of the branches, such as an absent one, prints its kind alone. Lines
// holding "a" and "b" give three lines: the kind, a, b.
std::string CommandLine::describe(const Reply& reply) {
    std::string text = std::string(kindName(kindOf(reply))) + "\n";
    if (const auto* s = std::get_if<std::string>(&reply)) {
        text += *s + "\n";
    } else if (const auto* d = std::get_if<double>(&reply)) {
        text += numberText(*d) + "\n";
    } else if (const auto* v = std::get_if<Vector>(&reply)) {
        text += renderRow(*v) + "\n";
    } else if (const auto* m = std::get_if<Matrix>(&reply)) {
        // Rows are joined by ", " within one pair of brackets on a single line; a matrix without
        // rows prints "[]".
        text += "[";
        for (std::size_t i = 0; i < m->size(); ++i)
            text += (i > 0 ? ", " : "") + renderRow((*m)[i]);
        text += "]\n";
    } else if (const auto* lines = std::get_if<Lines>(&reply)) {
        for (const auto& line : *lines)
            text += line + "\n";
    }
    return text;
}

} // namespace malvorin::cli
