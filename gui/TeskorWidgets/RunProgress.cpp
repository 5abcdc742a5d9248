// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/RunProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
// Drives a progress bar and a time label through the stages of a run. begin enters the ramp, the
// first repeat call switches to the repeats, and end returns to idle and hides the widget; ramp
// updates outside the ramp, and repeat or end while idle, are ignored. stageFraction_ holds how
// far the current stage has come and is the basis of the remaining time. A timer refreshes the
// times between updates, and changed passes on the new summary, empty at the end.
constexpr int rampResolution = 1000;
constexpr int tickMilliseconds = 1000;
constexpr int barWidth = 220;
} // namespace

RunProgress::RunProgress(QWidget* parent)
    : QWidget(parent), bar(new QProgressBar(this)), times(new QLabel(this)),
      tick_(new QTimer(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(times);
    row->addWidget(bar);
    bar->setFixedWidth(barWidth);
    bar->setTextVisible(true);
    bar->setAccessibleName(QStringLiteral("Measurement progress"));
    times->setAccessibleName(QStringLiteral("Measurement time"));
    tick_->setInterval(tickMilliseconds);
    connect(tick_, &QTimer::timeout, this, &RunProgress::refreshTimes);
    hide();
}

// Resets all progress and both clocks, so it can also restart a run in progress. Magnitudes are
// stored, so a negative target counts like a positive one.
void RunProgress::begin(double targetAmps, double maxVolts, int repeats) {
    stage_ = Stage::Ramp;
    targetAmps_ = std::fabs(targetAmps);
    maxVolts_ = std::fabs(maxVolts);
    volts_ = 0;
    amps_ = 0;
    repeatsDone_ = 0;
    repeatsTotal_ = repeats;
    // Has to be zeroed before showRampFraction, which lets it grow but not shrink.
    stageFraction_ = 0;
    run_.start();
    stageClock_.start();
    bar->setRange(0, rampResolution);
    bar->setValue(0);
    tick_->start();
    show();
    showRampFraction();
}

void RunProgress::rampStep(int, double volts) {
    if (stage_ != Stage::Ramp)
        return;
    volts_ = std::fabs(volts);
    showRampFraction();
}

void RunProgress::rampCurrent(double amps) {
    if (stage_ != Stage::Ramp)
        return;
    amps_ = std::fabs(amps);
    showRampFraction();
}

void RunProgress::repeat(int number, int total) {
    if (stage_ == Stage::Idle)
        return;
    if (stage_ != Stage::Repeats) {
        stage_ = Stage::Repeats;
        // Restarted once, on entering the stage, so the ramp's duration does not distort the
        // estimate for the repeats.
        stageClock_.start();
    }
    // At least 1, as the fraction below divides by it.
    repeatsTotal_ = std::max(total, 1);
    // The numbered repeat is just beginning, so one fewer is done: repeat 3 of 25 gives 2 / 25 =
    // 0.08.
    repeatsDone_ = std::clamp(number - 1, 0, repeatsTotal_);
    stageFraction_ = static_cast<double>(repeatsDone_) / repeatsTotal_;
    bar->setRange(0, repeatsTotal_);
    bar->setValue(repeatsDone_);
    bar->setFormat(QStringLiteral("Repeat %1 of %2").arg(number).arg(repeatsTotal_));
    refreshTimes();
    emit changed(summary());
}

void RunProgress::end() {
    if (stage_ == Stage::Idle)
        return;
    stage_ = Stage::Idle;
    tick_->stop();
    hide();
    emit changed(QString());
}

QString RunProgress::summary() const {
    switch (stage_) {
    case Stage::Ramp:
        return QStringLiteral("Ramp %1 %").arg(qRound(stageFraction_ * 100));
    case Stage::Repeats:
        // The text that repeat put on the bar, so bar and summary agree.
        return bar->format();
    case Stage::Idle:
        break;
    }
    return QString();
}

void RunProgress::showRampFraction() {
    // A zero target or maximum contributes 0 instead of a division by zero. At 2 of 10 mA and 3 of
    // 10 V the fractions are 0.2 and 0.3, and the larger one counts.
    const double byCurrent = targetAmps_ > 0 ? amps_ / targetAmps_ : 0;
    const double byVoltage = maxVolts_ > 0 ? volts_ / maxVolts_ : 0;
    // The ramp never goes back, so neither does its bar.
    stageFraction_ = std::max(stageFraction_, std::clamp(std::max(byCurrent, byVoltage), 0.0, 1.0));
    bar->setValue(static_cast<int>(std::lround(stageFraction_ * rampResolution)));
    bar->setFormat(QStringLiteral("Ramp to target %p%"));
    refreshTimes();
    emit changed(summary());
}

double RunProgress::stageElapsedSeconds() const {
    return static_cast<double>(stageClock_.elapsed()) / 1000.0;
}

std::optional<double> RunProgress::remainingSeconds(double elapsedSeconds, double fraction) {
    // Written as negated comparisons so that NaN also yields no estimate.
    if (!(fraction > 0) || !(elapsedSeconds >= 0))
        return std::nullopt;
    if (fraction >= 1)
        return 0.0;
    // If 20 s covered a quarter of the way, 20 * 0.75 / 0.25 = 60 s remain.
    return elapsedSeconds * (1 - fraction) / fraction;
}

QString RunProgress::clockText(double seconds) {
    // Rounded before it is split, so 59.6 s reads "1:00" and not "0:60"; negative times become 0.
    const long long total = std::max(0LL, std::llround(seconds));
    const long long h = total / 3600;
    // For 3723 s, 62 whole minutes leave 2 after the hour, giving "1:02:03".
    const long long m = (total / 60) % 60;
    const long long s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString RunProgress::timesText() const {
    if (stage_ == Stage::Idle)
        return QString();
    QString text = QStringLiteral("Elapsed ") +
                   clockText(static_cast<double>(run_.elapsed()) / 1000.0);
    // Uses the stage's clock, while the elapsed time above covers the whole run. At a fraction of
    // 0 there is no estimate and the text ends after the elapsed time.
    const auto left = remainingSeconds(stageElapsedSeconds(), stageFraction_);
    if (left) {
        text += QStringLiteral(", about ") + clockText(*left) +
                (stage_ == Stage::Ramp ? QStringLiteral(" left in the ramp")
                                       : QStringLiteral(" left"));
    }
    return text;
}

void RunProgress::refreshTimes() {
    times->setText(timesText());
}
