// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include "malvorin/Device.h"
#include "malvorin/Element.h"
#include "malvorin/Errors.h"
#include "malvorin/NumberText.h"
#include "malvorin/SerialUtils.h"
#include "malvorin/SocketConnection.h"

#include <QRegularExpression>
#include <QString>
#include <charconv>
#include <exception>
#include <optional>
#include <ostream>

namespace malvorin::cli {
namespace {

// Raised while reading the arguments; ends the command with exit code 2.
struct UsageError {
    std::string message;
};

bool isHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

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
    if (!value || !(*value > 0) || *value > 3600)
        throw UsageError{name + " needs a positive number of seconds, not '" + text + "'"};
    return *value;
}

// The value that follows an option, advancing past it.
const std::string& valueOf(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size())
        throw UsageError{args[i] + " needs a value"};
    return args[++i];
}

// "IPv4" or "IPv4:PORT" is the network; anything else names a serial port.
std::unique_ptr<Device> open(const std::string& address) {
    static const QRegularExpression ipv4(
        QRegularExpression::anchoredPattern(R"(\d{1,3}(\.\d{1,3}){3}(:\d{1,5})?)"));
    if (ipv4.match(QString::fromStdString(address)).hasMatch())
        return Device::Network(address);
    return Device::USB(address);
}

std::string renderRow(const Vector& values) {
    return Element(values).render();
}

} // namespace

CommandLine::CommandLine(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

const std::vector<CommandLine::Subcommand>& CommandLine::subcommands() {
    static const std::vector<Subcommand> table{
        {"ports", "malvorin ports\n  Lists the serial ports that can be opened now.\n",
         &CommandLine::ports},
        {"discover",
         "malvorin discover [--broadcast ADDR] [--port P] [--tcp-port P] [--timeout S]\n"
         "  Broadcasts the discovery request and prints each responder's IPv4 address,\n"
         "  one a line, in the order of the replies.\n"
         "  --broadcast ADDR  where to send the request (default 255.255.255.255)\n"
         "  --port P          the instruments' discovery port (default 8889)\n"
         "  --tcp-port P      the instruments' command port (default 8888)\n"
         "  --timeout S       seconds of quiet that end the collection (default 0.1)\n",
         &CommandLine::discover},
        {"send",
         "malvorin send ADDRESS [--format NAME|null] [--no-response] WORD...\n"
         "  Sends the words as one command and prints the reply: its kind (absent, text,\n"
         "  real, vector, matrix, lines) on the first line, then the value.\n"
         "  ADDRESS        IPv4[:PORT] for the network (port 8888 by default), else a serial port\n"
         "  --format NAME  auto (default), strip, array, matrix, number, none, or null for raw\n"
         "  --no-response  do not wait for a reply\n"
         "  --             the remaining arguments are words, even when they start with -\n",
         &CommandLine::send},
        {"serial",
         "malvorin serial ADDRESS\n"
         "  Reads the instrument's serial number and prints its fields.\n",
         &CommandLine::serial},
    };
    return table;
}

void CommandLine::printHelp(std::ostream& stream) const {
    stream << "Usage: malvorin COMMAND [OPTIONS]\n"
              "Talks to a source measure unit over a serial port or TCP.\n\n";
    for (const auto& s : subcommands())
        stream << s.usage << "\n";
}

int CommandLine::usageError(const std::string& command, const std::string& message) {
    err_ << "malvorin " << command << ": " << message << "\n"
         << "Try 'malvorin " << command << " --help'.\n";
    return 2;
}

int CommandLine::run(const std::vector<std::string>& args) {
    if (args.empty()) {
        printHelp(err_);
        return 2;
    }
    if (isHelp(args.front())) {
        printHelp(out_);
        return 0;
    }
    for (const auto& s : subcommands()) {
        if (args.front() != s.name)
            continue;
        const Args rest(args.begin() + 1, args.end());
        if (!rest.empty() && isHelp(rest.front())) {
            out_ << s.usage;
            return 0;
        }
        try {
            return (this->*s.handler)(rest);
        } catch (const UsageError& e) {
            return usageError(s.name, e.message);
        } catch (const std::exception& e) {
            err_ << "malvorin " << s.name << ": " << e.what() << "\n";
            return 1;
        }
    }
    err_ << "malvorin: unknown command '" << args.front() << "'\n"
         << "Try 'malvorin --help'.\n";
    return 2;
}

int CommandLine::ports(const Args& args) {
    if (!args.empty())
        throw UsageError{"takes no arguments"};
    for (const auto& name : serial_ports())
        out_ << name << "\n";
    return 0;
}

int CommandLine::discover(const Args& args) {
    DiscoveryOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--broadcast")
            options.broadcast_address = valueOf(args, i);
        else if (a == "--port")
            options.discovery_port = integerOption(a, valueOf(args, i), 1, 65535);
        else if (a == "--tcp-port")
            options.tcp_port = integerOption(a, valueOf(args, i), 1, 65535);
        else if (a == "--timeout")
            options.timeout = secondsOption(a, valueOf(args, i));
        else
            throw UsageError{"unknown argument '" + a + "'"};
    }
    for (const auto& device : Device::discover(options)) {
        const auto* link = dynamic_cast<const SocketConnection*>(&device->connection());
        out_ << (link ? link->host() : device->toString()) << "\n";
    }
    return 0;
}

int CommandLine::send(const Args& args) {
    std::optional<std::string> address;
    CallOptions options;
    std::vector<Element> words;
    bool onlyWords = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (onlyWords || a.empty() || a.front() != '-' || parseReal(a)) {
            if (!address)
                address = a;
            else
                words.emplace_back(a);
        } else if (a == "--") {
            onlyWords = true;
        } else if (a == "--format") {
            const std::string& name = valueOf(args, i);
            options.format = name == "null" ? std::nullopt : std::optional<std::string>(name);
        } else if (a == "--no-response") {
            options.response = false;
        } else {
            throw UsageError{"unknown option '" + a + "'"};
        }
    }
    if (!address)
        throw UsageError{"missing ADDRESS"};
    if (words.empty())
        throw UsageError{"missing the command WORDs"};
    auto device = open(*address);
    const Reply reply = device->invoke(std::move(words), std::move(options));
    out_ << describe(reply);
    return 0;
}

int CommandLine::serial(const Args& args) {
    if (args.size() != 1)
        throw UsageError{args.empty() ? "missing ADDRESS" : "takes only the ADDRESS"};
    auto device = open(args.front());
    const SerialNumber s = device->serial();
    out_ << "board_number=" << s.board_number << " week=" << s.week << " year=" << s.year
         << " model=" << s.model << " product=" << s.product << "\n";
    return 0;
}

std::string CommandLine::describe(const Reply& reply) {
    std::string text = std::string(kindName(kindOf(reply))) + "\n";
    if (const auto* s = std::get_if<std::string>(&reply)) {
        text += *s + "\n";
    } else if (const auto* d = std::get_if<double>(&reply)) {
        text += numberText(*d) + "\n";
    } else if (const auto* v = std::get_if<Vector>(&reply)) {
        text += renderRow(*v) + "\n";
    } else if (const auto* m = std::get_if<Matrix>(&reply)) {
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
