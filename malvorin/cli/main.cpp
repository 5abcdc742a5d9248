// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return malvorin::cli::CommandLine(std::cout, std::cerr).run(args);
}
