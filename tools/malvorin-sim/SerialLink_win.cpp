// SPDX-License-Identifier: MIT
// Windows has no pseudo-terminals, so there is no serial link to offer: the
// options refuse --link, and the simulator is reached over TCP and UDP.
#include "tools/malvorin-sim/SerialLink.h"

namespace malvorin::sim {

QString SerialLink::unavailableReason() {
    return QStringLiteral("pseudo-terminals are not available on Windows");
}

SerialLink::SerialLink(CommandDispatcher& dispatcher, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher), replies_([](const QByteArray&) {}, this) {}

SerialLink::~SerialLink() = default;

bool SerialLink::open(QString& error) {
    error = unavailableReason();
    return false;
}

} // namespace malvorin::sim
