// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>
#include <vector>

// Keeps the call stack of recent throw sites, so that a crash report shows
// where an error arose rather than where it was finally caught. Works for
// exceptions carried across threads in a std::exception_ptr too.
namespace ThrowTrace {

struct Frame {
    std::string function;
    std::string file;
    std::size_t line = 0;
};

// The frames of the throw site of the exception being handled (call from a
// catch block), outermost call first; the current stack when the throw site
// is not known.
std::vector<Frame> ofCurrentException();

// The frames of the current call stack, outermost first.
std::vector<Frame> here(std::size_t skip = 0);

} // namespace ThrowTrace
