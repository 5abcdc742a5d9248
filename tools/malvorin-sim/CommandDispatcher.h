// SPDX-License-Identifier: MIT
#pragma once

#include "tools/malvorin-sim/CommandLog.h"
#include "tools/malvorin-sim/Instrument.h"
#include "tools/malvorin-sim/SimOptions.h"

#include <QByteArray>
#include <optional>

namespace malvorin::sim {

// Between the links and the instrument: logs each command, counts them for
// --drop-after, and applies the injected faults (--silent, --garbage,
// --reply-delay-ms) to the instrument's replies.
class CommandDispatcher {
public:
    struct Outgoing {
        QByteArray bytes;
        int delayMs = 0;
    };

    CommandDispatcher(const SimOptions& options, Instrument& instrument, CommandLog& log);
    const SimOptions& options() const { return options_; }

    // What to send back for one command arriving on link ("tcp", "serial").
    std::optional<Outgoing> handle(const char* link, const QByteArray& command);

    // True once --drop-after commands have been served: the links go deaf.
    bool dropped() const;

    static constexpr const char* kGarbage = "#?!\n";

private:
    static bool startsWithAny(const QString& command, const QStringList& prefixes);

    const SimOptions& options_;
    Instrument& instrument_;
    CommandLog& log_;
    long long served_ = 0;
};

} // namespace malvorin::sim
