// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/files/Table.h"

#include <QString>
#include <QThread>
#include <QVector>
#include <atomic>
#include <exception>
#include <memory>

namespace malvorin {
class Device;
}

// One sheet-resistance measurement against the source measure unit: the
// parameters of the next run, the run itself and the arrays of the last run.
//
// The run may execute on the caller's thread (run()) or on a thread of its own
// (start()). Either way the signals come in the same order; on a thread of its
// own they reach the window queued, every sequence travelling as a copy, and
// the stop request may be set from any thread.
class SheetResistivity : public QThread {
    Q_OBJECT

public:
    explicit SheetResistivity(QObject* parent = nullptr);
    ~SheetResistivity() override;

    // Parameters, as the setters store them.
    QString conntype;
    QString R740addr;
    QString smu = QStringLiteral("smu1");
    QString vsense = QStringLiteral("vsense1");
    int range_ = 1;
    double i_unit = 0.001;
    double i_limit = 0.225;
    QString ilimitstr = QStringLiteral("200 mA");
    int osr = 5;
    double spacing = 1.27;
    double i_target = 0;
    double v_max = 10;
    double v_inc = 0.01;
    int repeats = 25;
    double thickness = 0;
    QString geometry = QStringLiteral("Rectangular");
    double diameter = 25;
    double length = 20;
    double width = 15;
    bool save = false;

    // Run state: `running` is read by the window's close handling, `stop` is
    // the request polled at the top of every ramp step and every repeat.
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};

    // Results of the last run that reached the instrument.
    QVector<double> smu_V_array, smu_I_array, Vsense_array;
    QVector<double> smu_I_res_array, Vsense_res_array, sheet_res_array;
    double factor = 1;
    double thick_fact = 1;
    // Whether a rule, not a table or formula, set the factor to one; the
    // settings record then writes it as the integer 1.
    bool factor_by_rule = false;
    bool thick_fact_by_rule = true;

    // The end sequence shared by every early end of a run: releases the
    // controls, returns the instrument to idle and clears `running`.
    void disconnect(malvorin::Device& dev);
    using QObject::disconnect;

public slots:
    void set_conn(const QString& type, const QString& address);
    void set_smu(int index);
    void set_vsense(int index);
    void set_range(int index);
    void set_osr(int index);
    void set_spacing(double mm);
    void set_i_target(double value);
    void set_v_max(double volts);
    void set_v_inc(double volts);
    void set_repeats(int count);
    void set_thickness(double micrometres);
    void set_geometry(const QString& name);
    void set_diameter(double mm);
    void set_length(double mm);
    void set_width(double mm);
    void set_save(bool on);
    void set_stop();

    // Builds the I-V, results and settings records of the last run and hands
    // them over with `savedata`.
    void create_save_data();

signals:
    void text(const QString& message);
    void text(const QString& message, const QString& colour);
    void warnsend(const QString& message);
    void disable(bool enabled);
    void resetgui();
    void plotdata(const QVector<double>& x, const QVector<double>& y, int index);
    void resultsend(const QVector<double>& sheetResistances, double thickness);
    void savedata(const Table& iv, const Table& results, const Table& settings);
    // A failure that the run does not handle itself (a transport error or a
    // reply of the wrong shape outside a repeat). The instrument has been
    // returned to idle where it could be and the controls released; the
    // error goes on to the crash reporter.
    void unexpectedError(const std::exception_ptr& error);
    // Progress for a command-line front end: ramp step and voltage, repeat k of n.
    void progress(const QString& stage, int step, int total, double volts);

public:
    // One whole measurement on the calling thread; start() runs it on the
    // object's own thread instead.
    void run() override;

private:
    enum class End { Complete, Early };
    std::unique_ptr<malvorin::Device> open();
    End measure(malvorin::Device& dev);
    End ramp(malvorin::Device& dev, struct RunState& state);
    End judge(malvorin::Device& dev, const struct RunState& state);
    End repeatMeasurements(malvorin::Device& dev, struct RunState& state);
    void finish(malvorin::Device& dev);
    void stopByUser(malvorin::Device& dev);
    void recoverAfterError(malvorin::Device* dev);
    void warnAndDisconnect(malvorin::Device& dev, const QString& message);
    bool isNewerModel(malvorin::Device& dev);
    void setChannelsEnabled(malvorin::Device& dev, int on);
};

Q_DECLARE_METATYPE(std::exception_ptr)
