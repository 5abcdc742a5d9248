// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/CommandDispatcher.h"

#include <cmath>

namespace malvorin::sim {

// Takes a command from a link through the log, the drop count and the instrument, then withholds,
// delays or replaces the reply as the options ask. The options, instrument and log are kept as
// references, so they must outlive this object. The drop count is shared by the links that call
// the same dispatcher.
CommandDispatcher::CommandDispatcher(const SimOptions& options, Instrument& instrument,
                                     CommandLog& log)
    : options_(options), instrument_(instrument), log_(log) {}

bool CommandDispatcher::dropped() const {
    return options_.dropAfter >= 0 && served_ >= options_.dropAfter;
}

bool CommandDispatcher::startsWithAny(const QString& command, const QStringList& prefixes) {
    for (const QString& prefix : prefixes) {
        if (command.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

std::optional<CommandDispatcher::Outgoing> CommandDispatcher::handle(const char* link,
                                                                     const QByteArray& command) {
    log_.write(link, command);
    if (dropped()) {
        return std::nullopt;
    }
    // Counted before execution, so commands without a reply count too: with dropAfter at 2, the
    // third command is logged but not executed.
    ++served_;
    const QString text = QString::fromUtf8(command);
    const auto reply = instrument_.execute(text);
    // The instrument has already run the command here, so a silent prefix hides the reply but
    // keeps the change of state.
    if (!reply || startsWithAny(text, options_.silentPrefixes)) {
        return std::nullopt;
    }
    const int busyMs = static_cast<int>(std::lround(reply->busySeconds * 1000.0));
    Outgoing out{reply->text, options_.replyDelayMs + busyMs};
    // Replaces the bytes alone; the delay stays that of the real reply.
    if (startsWithAny(text, options_.garbagePrefixes)) {
        out.bytes = kGarbage;
    }
    return out;
}

} // namespace malvorin::sim
