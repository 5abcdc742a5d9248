// SPDX-License-Identifier: MIT
#pragma once

#include "malvorin/Device.h"
#include "measurement/RunResult.h"
#include "measurement/catalogue/RunDocument.h"
#include "measurement/cli/MapCommand.h"
#include "measurement/files/ProfileSettings.h"
#include "measurement/files/Table.h"
#include "measurement/map/MapRun.h"
#include "measurement/uncertainty/InstrumentAccuracy.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class CheckedRun;
class QLockFile;
class StopSignals;
namespace malvorin::cli {
class OptionParser;
}

// One measurement from the command line, with the window's engine, checks and
// file saving; every run that reaches the instrument goes to the catalogue. Exit status: 0
// completed, 3 ended with a warning (input check, refused ramp, stop or Ctrl-C, no instrument, a
// run stored in no catalogue), 2 bad options, 1 unexpected error or standard output not written
// whole (full disk), 128 + the signal when SIGTERM, SIGHUP or a closed standard output (SIGPIPE)
// ended the run; each of these still returns the instrument to idle.
class MeasureCommand {
public:
    enum Exit { Completed = 0, Unexpected = 1, BadOptions = 2, Warning = 3 };
    // What the arguments ask for.
    enum class Request { Run, Help, Version };

    // Parses the arguments (without the program name), with the network
    // defaults from FPP_TCP_PORT, FPP_DISCOVERY_PORT and FPP_BROADCAST_ADDRESS.
    // On failure returns the message for standard error.
    std::optional<QString> parse(const QStringList& arguments);
    Request request() const { return request_; }
    int execute();
    // status, or Unexpected with a message when standard output failed.
    static int outputChecked(int status);

    const ProfileSettings& settings() const { return settings_; }
    static QString usage();

    // What a parse gave, for a front end that runs the measurement itself
    // (the local API checks a run's settings with this parser).
    static QList<QCommandLineOption> options();
    const QString& address() const { return address_; }
    bool searches() const { return search_; }
    bool saves() const { return save_; }
    const QString& sampleName() const { return sampleName_; }
    const QString& operatorName() const { return operatorName_; }
    const QString& notes() const { return notes_; }
    const QString& catalogueUrl() const { return catalogueUrl_; }
    const malvorin::DiscoveryOptions& discovery() const { return discovery_; }
    bool measuresMap() const { return map_.has_value(); }
    const std::optional<MapCommand::Options>& mapOptions() const { return map_; }

private:
    int measure();
    // The measurement of one sample, or of one map site with its factor.
    struct Single {
        int status = Warning;
        std::optional<RunResult> result;
    };
    Single measureOnce(const CheckedRun& inputs, double siteFactor);
    std::optional<int> prepareMap(std::unique_ptr<QLockFile>& lock, MapCommand::Prepared& prepared);
    int measureMap(const CheckedRun& inputs, MapCommand::Prepared& prepared);
    std::optional<QString> parseOptions(const malvorin::cli::OptionParser& parser);
    std::optional<QString> parseMap(const std::function<bool(const char*)>& given,
                                    const std::function<QString(const char*)>& value);
    RunDocument recordRun(const RunResult& result);
    // The reading accuracy of the run's instrument: --accuracy, else the one
    // kept for its serial number in the profile folder, else none.
    std::optional<InstrumentAccuracy> accuracyFor(const RunResult& result) const;
    void sayResult(const RunResult& result, double thickness);
    void say(const QString& line);
    void warn(const QString& text);
    std::optional<QString> findAddress();
    std::optional<QString> addressProblem(const QString& text) const;
    QString withTcpPort(const QString& address) const;
    bool ethernet() const;

    ProfileSettings settings_;
    QString address_;
    bool search_ = false;
    bool save_ = true;
    QString sampleName_ = QStringLiteral("Sample 1");
    malvorin::DiscoveryOptions discovery_;
    bool progressShown_ = false;
    bool warned_ = false;
    QString operatorName_;
    QString notes_;
    QString catalogueUrl_;
    bool json_ = false;
    // A completed run asked for its files; its last lines wait for the save.
    bool saveDue_ = false;
    bool holding_ = false;
    QStringList held_;
    Request request_ = Request::Run;
    StopSignals* signals_ = nullptr;
    std::optional<MapCommand::Options> map_;
    std::optional<InstrumentAccuracy> accuracy_;
    // During a map site's run: the map and site as that run's document names them.
    std::function<QJsonObject(const RunResult&)> mapSnapshot_;
};
