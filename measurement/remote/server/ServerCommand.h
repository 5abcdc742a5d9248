// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/remote/RemoteServer.h"

#include <QString>
#include <QStringList>
#include <optional>

// fpp-server: the local API over an engine of its own, for a station
// without a desktop. Exit status: 0 after a stop request (SIGTERM, SIGINT,
// Ctrl-C; a run under way is stopped first and the instrument left idle),
// 1 when it cannot listen or make its token, 2 bad options.
class ServerCommand {
public:
    enum Exit { Stopped = 0, Unexpected = 1, BadOptions = 2 };
    enum class Request { Serve, Help, Version };

    std::optional<QString> parse(const QStringList& arguments);
    Request request() const { return request_; }
    int execute();
    static QString usage();

private:
    RemoteServer::Options options_;
    QString tokenFile_;
    QString siteCommand_;
    Request request_ = Request::Serve;
};
