// SPDX-License-Identifier: MIT
#include "Device.h"

#include <iterator>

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
    // prefix and selection make the whole command, rendered by the device
    // like any other command path.
    device_.current_selection_.clear();
    std::vector<Element> path = command_base_;
    path.insert(path.end(), std::make_move_iterator(current_selection_.begin()),
                std::make_move_iterator(current_selection_.end()));
    current_selection_.clear();
    path.insert(path.end(), std::make_move_iterator(args.begin()),
                std::make_move_iterator(args.end()));
    return device_.invoke(std::move(path), std::move(options));
}

} // namespace malvorin
