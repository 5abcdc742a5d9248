// SPDX-License-Identifier: MIT
#include "presenters/MeasurementPresenter.h"

#include "gui/MainLayout.h"
#include "gui/TeskorWidgets/BlueButton.h"
#include "gui/TeskorWidgets/DeleteButton.h"
#include "gui/TeskorWidgets/GreenButton.h"
#include "gui/TeskorWidgets/InfoButton.h"
#include "gui/TeskorWidgets/RedButton.h"
#include "gui/TeskorWidgets/SizeSpinBox.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace presenters {

// Both pointers are kept and used at every state change, so the layout and the action must outlive
// the presenter's use. The closing showState() leaves Measure disabled, since found_ is false
// until a search finds an instrument or a run begins.
MeasurementPresenter::MeasurementPresenter(MainLayout* layout, QAction* cancel, QObject* parent)
    : QObject(parent), layout_(layout), cancel_(cancel) {
    connect(layout_->gobtn, &QPushButton::clicked, this, [this] {
        if (!running())
            emit measureRequested();
    });
    connect(layout_->stopbtn, &QPushButton::clicked, this, &MeasurementPresenter::stop);
    connect(cancel_, &QAction::triggered, this, &MeasurementPresenter::stop);
    showState();
}

void MeasurementPresenter::lockWithRun(QAction* action) {
    lockedActions_ << action;
    // An action added while a run holds the controls starts out locked like the others.
    action->setEnabled(!controlsLocked_);
}

void MeasurementPresenter::searchBegun() {
    searching_ = true;
    // The former result is dropped at once, so Measure depends on what this search finds.
    found_ = false;
    showState();
}

void MeasurementPresenter::searchEnded(bool found) {
    searching_ = false;
    found_ = found;
    showState();
}

void MeasurementPresenter::runBegun() {
    phase_ = Phase::Running;
    // Left set from the run before, this would make stop() ignore Cancel for the whole new run.
    released_ = false;
    found_ = true;
    showState();
}

void MeasurementPresenter::setControlsEnabled(bool enabled) {
    // The size fields of the chosen geometry only: those enabled when the
    // run took them are given back (the geometry cannot change meanwhile).
    QWidget* const sizes[] = {layout_->lengthspin, layout_->widthspin, layout_->diamspin};
    // Only the first lock records the fields. A repeated call with false would find them already
    // disabled, record none, and leave them disabled when the run gives the controls back.
    if (!enabled && !controlsLocked_) {
        sizesInUse_.clear();
        for (QWidget* size : sizes)
            if (size->isEnabled())
                sizesInUse_ << size;
    }
    controlsLocked_ = !enabled;
    // Given back by a run: it is past its last measurement.
    if (enabled && running())
        released_ = true;
    QWidget* const controls[] = {
        layout_->conngroup, layout_->expgroup,   layout_->thickspin, layout_->geombox,
        layout_->setbox,    layout_->directbtn,  layout_->addrbox,   layout_->savegroup,
        layout_->geominfo,  layout_->lengthinfo, layout_->widthinfo, layout_->diaminfo,
        layout_->thickinfo, layout_->loadbtn,    layout_->setbtn,    layout_->delbtn,
    };
    for (QWidget* w : controls)
        w->setEnabled(enabled);
    for (QAction* action : std::as_const(lockedActions_))
        action->setEnabled(enabled);
    // With length and width enabled and diameter disabled at the lock, only the first two are
    // listed, so the diameter field stays disabled after the release.
    for (QWidget* size : std::as_const(sizesInUse_))
        size->setEnabled(enabled);
    // Labels copy the state of their field, so this must come after the fields are set; each of
    // these labels needs a buddy.
    for (QLabel* label : layout_->sampleLabels())
        label->setEnabled(label->buddy()->isEnabled());
    showState();
}

void MeasurementPresenter::runEnded() {
    // Read and cleared in one step, so a later run does not close the window when it ends.
    const bool closing = std::exchange(closeAfterRun_, false);
    phase_ = Phase::Idle;
    showState();
    // Emitted after the phase is Idle, so a window that asks mayClose() again in response gets
    // true.
    if (closing)
        emit closeReady();
}

bool MeasurementPresenter::mayClose(const std::function<bool()>& confirm) {
    if (!running())
        return true;
    // Asked once: the close follows the run's end.
    if (closeAfterRun_ || !confirm())
        return false;
    closeAfterRun_ = true;
    // Does nothing if the run is already stopping or has released its controls; the close still
    // follows from runEnded().
    stop();
    return false;
}

void MeasurementPresenter::stop() {
    if (phase_ != Phase::Running || released_)
        return;
    // Changed before the signal, so a second press is ignored and a runEnded() called from within
    // the signal is not overwritten by Stopping.
    phase_ = Phase::Stopping;
    showState();
    emit stopRequested();
}

// Measure while nothing runs, the controls are free and there is an
// instrument to measure with; Cancel while a run can still be stopped.
void MeasurementPresenter::showState() {
    // Between the release of the controls and runEnded() the phase is still Running, so neither
    // Measure nor Cancel can be pressed.
    layout_->enable_measure(phase_ == Phase::Idle && !controlsLocked_ && !searching_ && found_);
    const bool cancellable = phase_ == Phase::Running && !released_;
    layout_->stopbtn->setEnabled(cancellable);
    cancel_->setEnabled(cancellable);
}

} // namespace presenters
