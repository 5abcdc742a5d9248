// SPDX-License-Identifier: MIT
#include "CommandLine.h"
#include "malvorin/Console.h"

#include <iostream>
#include <string>
#include <vector>

// Prepares the console, drops the program's name from the arguments and returns the result of the
// command line as exit code.
int main(int argc, char** argv) {
    Console::prepare();
    std::vector<std::string> args = Console::arguments(argc, argv);
    if (!args.empty())
        args.erase(args.begin()); // the program's name
    return malvorin::cli::CommandLine(std::cout, std::cerr).run(args);
}
