// SPDX-License-Identifier: MIT
#include "Device.h"

namespace malvorin {

DeviceDuplicate::DeviceDuplicate(Device& device, std::vector<Element> command_base)
    : device_(device), command_base_(std::move(command_base)) {}

DeviceDuplicate& DeviceDuplicate::operator[](Element element) {
    current_selection_.push_back(std::move(element));
    return *this;
}

Reply DeviceDuplicate::operator()(CallOptions options) {
    return invoke({}, std::move(options));
}

Reply DeviceDuplicate::operator()(Element a, CallOptions options) {
    return invoke({std::move(a)}, std::move(options));
}

Reply DeviceDuplicate::operator()(Element a, Element b, CallOptions options) {
    return invoke({std::move(a), std::move(b)}, std::move(options));
}

Reply DeviceDuplicate::invoke(std::vector<Element> args, CallOptions options) {
    // Whatever was half-built on the device is discarded: the duplicate's
    // prefix and selection make the whole command.
    device_.current_selection_.clear();
    std::vector<Element> path = command_base_;
    path.insert(path.end(), current_selection_.begin(), current_selection_.end());
    current_selection_.clear();
    std::string prefix;
    for (std::size_t i = 0; i < path.size(); ++i)
        prefix += (i > 0 ? " " : "") + path[i].render();
    args.insert(args.begin(), Element(std::move(prefix)));
    return device_.invoke(std::move(args), std::move(options));
}

} // namespace malvorin
