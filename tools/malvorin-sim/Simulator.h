// SPDX-License-Identifier: MIT
#pragma once

#include "tools/malvorin-sim/CommandDispatcher.h"
#include "tools/malvorin-sim/CommandLog.h"
#include "tools/malvorin-sim/DiscoveryResponder.h"
#include "tools/malvorin-sim/Instrument.h"
#include "tools/malvorin-sim/SerialLink.h"
#include "tools/malvorin-sim/SimOptions.h"

#include <QObject>
#include <QTcpServer>
#include <memory>

namespace malvorin::sim {

// The whole simulated instrument: one instrument state served on every link
// that is enabled (TCP command port, UDP discovery, pseudo-terminal).
class Simulator : public QObject {
    Q_OBJECT
public:
    explicit Simulator(const SimOptions& options, QObject* parent = nullptr);
    ~Simulator() override;

    // Opens the links; on failure returns false with a message.
    bool start(QString& error);
    // The start-up lines on standard output: "tcp HOST:PORT", "udp HOST:PORT",
    // "pty PATH" for each enabled link, then "ready".
    void announce() const;

private:
    bool startTcp(QString& error);
    bool startSerial(QString& error);
    bool makeLink(QString& error);
    void onNewConnection();

    SimOptions options_;
    CommandLog log_;
    Instrument instrument_;
    CommandDispatcher dispatcher_;
    QTcpServer tcp_;
    std::unique_ptr<DiscoveryResponder> udp_;
    std::unique_ptr<SerialLink> serial_;
    bool linkMade_ = false;
};

} // namespace malvorin::sim
