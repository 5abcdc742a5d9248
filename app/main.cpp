// SPDX-License-Identifier: MIT
// fpp-main: the four-point-probe window. The program has no options of its
// own; the arguments go to the Qt application object unchanged.
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "malvorin/Console.h"

#include <memory>

int main(int argc, char** argv) {
    Console::prepare();
    return Startup::programMain(argc, argv, [] { return std::make_unique<MainWindow>(); });
}
