// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <utility>

// Calls `exposed` once the watched window is on screen: after the window has
// handled its exposure event. Header-only, so that the start-up benchmark's
// bare window waits for the same moment as the program without linking it.
class ExposureWatch : public QObject {
public:
    ExposureWatch(QWindow* window, std::function<void()> exposed)
        : window_(window), exposed_(std::move(exposed)) {
        window_->installEventFilter(this);
    }
    ~ExposureWatch() override { window_->removeEventFilter(this); }
    ExposureWatch(const ExposureWatch&) = delete;
    ExposureWatch& operator=(const ExposureWatch&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event is handled first: the window is exposed once it has been.
        const bool handled = QObject::eventFilter(watched, event);
        if (watched == window_ && event->type() == QEvent::Expose)
            QTimer::singleShot(0, this, [this] {
                if (window_->isExposed())
                    exposed_();
            });
        return handled;
    }

private:
    QWindow* window_;
    std::function<void()> exposed_;
};
