// SPDX-License-Identifier: MIT
#pragma once

// fpp-server run as a program under a HOME and user folders of its own, with
// a client for its API; every answer a test checks is kept and, at the end of
// the test, checked against the OpenAPI document's schemas.
#include "tests/measurement/remote/ApiClient.h"
#include "tests/support/SchemaValidator.h"
#include "tests/support/SimulatorProcess.h"

#include <QJsonArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace fpp::test {

class ServerFixture : public ::testing::Test {
protected:
    QTemporaryDir home;
    QProcess server;
    std::unique_ptr<ApiClient> api;

    void SetUp() override;
    void TearDown() override;

    // Starts fpp-server on a free loopback port and waits for its first line.
    void startServer(const QStringList& extra = {});
    QString serverOutput();
    // Ends the server (a test's runs have ended by then).
    void endServer();

    // The answer, kept to be checked against the schema `schema`.
    ApiReply checked(const ApiReply& reply, const char* schema);

    // A quick run (0.1 V steps to 5 mA, two repeats) of a 10 x 10 mm sample
    // at 1 mm spacing, over the simulator's own link, not saved.
    QJsonObject quickRun(const SimulatorProcess& sim, const QString& sample = "API 1") const;
    // A long ramp (0.01 V steps to 100 mA) that a test ends.
    QJsonObject slowRun(const SimulatorProcess& sim) const;
    static QByteArray body(const QJsonObject& settings);

    // Waits for a ramp step event of the run, `step` or later.
    static bool waitForRampStep(EventStream& events, int step);

    static QString linkAddress(const SimulatorProcess& sim);
    static QString linkConnection();

private:
    QJsonArray answers_;
    QByteArray output_;
};

} // namespace fpp::test
