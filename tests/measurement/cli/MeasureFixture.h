// SPDX-License-Identifier: MIT
#pragma once

// fpp-measure run as a program under a HOME and user folders of its own
// (UserFolders), so its profile folder and default catalogue are the test's.
#include "tests/support/SimulatorProcess.h"
#include "tests/support/UserFolders.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fpp::test {

struct Outcome {
    int exit = -1;
    QStringList out;
    QString err;
};

class MeasureFixture : public ::testing::Test {
protected:
    QTemporaryDir home;
    QProcess process;

    void SetUp() override {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        // The default catalogue unless a test names one.
        UserFolders::applyTo(env, home.path());
        process.setProcessEnvironment(env);
    }

    void start(const QStringList& args) { process.start(FPP_MEASURE_PATH, args); }

    Outcome finish() {
        process.waitForFinished(60000);
        Outcome o;
        o.exit = process.exitCode();
        o.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        o.err = QString::fromUtf8(process.readAllStandardError());
        return o;
    }

    Outcome run(const QStringList& args) {
        start(args);
        return finish();
    }

    // The link to the simulator: its own serial line where it has one (a
    // pseudo-terminal), else its TCP port (Windows). The cases that use it
    // are about the run, not the link, so either carries them.
    static QString linkAddress(const SimulatorProcess& sim) {
        return SimulatorProcess::hasOwnPty() ? sim.ptyPath() : sim.tcpAddress();
    }
    static QString linkConnection() {
        return SimulatorProcess::hasOwnPty() ? QStringLiteral("USB") : QStringLiteral("Ethernet");
    }

    // A quick ramp (0.1 V steps to 5 mA over 60 ohm) over linkAddress(); an
    // option in `changes` replaces the one of the quick ramp (an option
    // given twice is a usage error).
    QStringList quick(const SimulatorProcess& sim, const QStringList& changes = {}) {
        const QString address = linkAddress(sim);
        const QString connection = linkConnection();
        const QStringList defaults{"--address", address, "--connection", connection,
                                   "--target",  "5",     "--vinc",       "0.1",
                                   "--repeats", "2",     "--save-dir",   home.path()};
        QStringList args;
        for (int i = 0; i + 1 < defaults.size(); i += 2)
            if (!changes.contains(defaults[i]))
                args << defaults[i] << defaults[i + 1];
        return args + changes;
    }

    // A long ramp (0.01 V steps to 100 mA, 50 ms a reading) that a test ends.
    QStringList slow(const SimulatorProcess& sim) {
        return quick(sim, {"--target", "100", "--vinc", "0.01"});
    }
};

} // namespace fpp::test
