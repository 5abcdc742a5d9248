// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace malvorin {

// One element of a command path or one argument of an invocation: text, an
// integer, a boolean, a real or a sequence of reals. Each renders as the
// instrument expects it (see render): "smu1", "0", "True", "0.0", "[1.5, 2.0]".
class Element {
public:
    using Value = std::variant<std::string, long long, bool, double, std::vector<double>>;

    Element(const char* text) : value_(std::string(text)) {}
    Element(std::string text) : value_(std::move(text)) {}
    Element(std::string_view text) : value_(std::string(text)) {}
    Element(int v) : value_(static_cast<long long>(v)) {}
    Element(long v) : value_(static_cast<long long>(v)) {}
    Element(long long v) : value_(v) {}
    Element(unsigned v) : value_(static_cast<long long>(v)) {}
    Element(bool v) : value_(v) {}
    Element(double v) : value_(v) {}
    Element(std::vector<double> v) : value_(std::move(v)) {}

    const Value& value() const { return value_; }
    std::string render() const;

private:
    Value value_;
};

} // namespace malvorin
