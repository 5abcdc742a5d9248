// SPDX-License-Identifier: MIT
#pragma once

#include "malvorin/Reply.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace malvorin::cli {

// The `malvorin` command: lists serial ports, discovers instruments, sends
// one command and prints the parsed reply, reads a serial number. Exit codes:
// 0 done, 1 the instrument or the link failed, 2 bad usage.
class CommandLine {
public:
    CommandLine(std::ostream& out, std::ostream& err);

    // Arguments after the program name.
    int run(const std::vector<std::string>& args);

    // How `send` prints a reply: its kind on the first line, then the value.
    static std::string describe(const Reply& reply);

private:
    using Args = std::vector<std::string>;
    struct Subcommand {
        const char* name;
        const char* usage;
        int (CommandLine::*handler)(const Args&);
    };
    static const std::vector<Subcommand>& subcommands();

    int ports(const Args& args);
    int discover(const Args& args);
    int send(const Args& args);
    int serial(const Args& args);

    int usageError(const std::string& command, const std::string& message);
    void printHelp(std::ostream& stream) const;

    std::ostream& out_;
    std::ostream& err_;
};

} // namespace malvorin::cli
