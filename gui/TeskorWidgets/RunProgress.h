// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;

// How far a measurement has come, for the status bar: a bar (the ramp's way
// towards the target current, then repeat k of N) and the elapsed and the
// estimated remaining time. Hidden between runs.
//
// The ramp's length is not known in advance; its fraction is the larger of
// the measured current against the target and the applied voltage against
// the maximum, which for an ohmic sample rise together.
class RunProgress : public QWidget {
    Q_OBJECT

public:
    explicit RunProgress(QWidget* parent = nullptr);

    enum class Stage { Idle, Ramp, Repeats };

    // A run begins: the target current (A) and maximum voltage (V) the ramp
    // runs towards, and the number of repeats that follow it.
    void begin(double targetAmps, double maxVolts, int repeats);
    // Ramp step `step` applies `volts`.
    void rampStep(int step, double volts);
    // The latest current measured on the ramp.
    void rampCurrent(double amps);
    // Repeat `number` of `total` begins.
    void repeat(int number, int total);
    // The run has ended, however it ended.
    void end();

    Stage stage() const { return stage_; }
    bool active() const { return stage_ != Stage::Idle; }
    // What the bar shows, e.g. "Ramp 42 %" or "Repeat 3 of 25".
    QString summary() const;
    QString timesText() const;

    // Time left of a stage that has taken `elapsedSeconds` to reach
    // `fraction` (0..1) of its way at a steady pace; none before it has begun.
    static std::optional<double> remainingSeconds(double elapsedSeconds, double fraction);
    // "0:07", "12:34", "1:02:03".
    static QString clockText(double seconds);

    QProgressBar* bar;
    QLabel* times;

signals:
    // The summary changed (the window shows it in its title).
    void changed(const QString& summary);

private:
    void showRampFraction();
    void refreshTimes();
    double stageElapsedSeconds() const;

    Stage stage_ = Stage::Idle;
    double targetAmps_ = 0;
    double maxVolts_ = 0;
    double volts_ = 0;
    double amps_ = 0;
    int repeatsDone_ = 0;
    int repeatsTotal_ = 0;
    double stageFraction_ = 0;
    QElapsedTimer run_;
    QElapsedTimer stageClock_;
    QTimer* tick_;
};
