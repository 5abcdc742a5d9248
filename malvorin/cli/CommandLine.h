// SPDX-License-Identifier: MIT
#pragma once

#include "malvorin/Reply.h"

#include <QStringList>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace malvorin::cli {

class OptionParser;

// The `malvorin` command: lists serial ports, discovers instruments, sends
// one command and prints the parsed reply, reads a serial number. Options
// follow OptionParser's conventions. Exit codes: 0 done, 1 the instrument or
// the link failed (also a failed exchange), 2 bad usage (also a malformed
// address, see Address).
class CommandLine {
public:
    CommandLine(std::ostream& out, std::ostream& err);

    // Arguments after the program name.
    int run(const std::vector<std::string>& args);

    // How `send` prints a reply: its kind on the first line, then the value.
    static std::string describe(const Reply& reply);

private:
    struct OptionSpec {
        const char* name;
        const char* valueName; // nullptr for a switch
    };
    struct Subcommand {
        const char* name;
        const char* usage;
        std::vector<OptionSpec> options;
        bool negativeNumbersAreWords;
        int (CommandLine::*handler)(const OptionParser&);
    };
    static const std::vector<Subcommand>& subcommands();
    int runSubcommand(const Subcommand& subcommand, const QStringList& arguments);

    int ports(const OptionParser& parser);
    int discover(const OptionParser& parser);
    int send(const OptionParser& parser);
    int serial(const OptionParser& parser);

    int usageError(const std::string& command, const std::string& message);
    void printHelp(std::ostream& stream) const;

    std::ostream& out_;
    std::ostream& err_;
};

} // namespace malvorin::cli
