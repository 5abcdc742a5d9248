// SPDX-License-Identifier: MIT
// The baseline of the start-up benchmark: the least a Qt program does to show
// a main window, leaving as soon as it is on screen, as fpp-main does when
// told to. Like fpp-main, it writes one byte to the descriptor named by
// FPP_SHOWN_FD at that moment.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace {

void reportShown() {
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue("FPP_SHOWN_FD", &ok);
    QFile out;
    if (ok && out.open(fd, QIODevice::WriteOnly))
        out.write("s", 1);
}

// Reports and leaves once the window has handled its exposure.
class ExposureWatch : public QObject {
public:
    explicit ExposureWatch(QWindow* window) : window_(window) { window_->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose)
            QTimer::singleShot(0, this, [this] {
                if (window_->isExposed())
                    shown();
            });
        return false;
    }

public:
    void shown() {
        if (done_)
            return;
        done_ = true;
        reportShown();
        QCoreApplication::quit();
    }

private:
    QWindow* window_;
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(800, 600);
    window.show();
    ExposureWatch watch(window.windowHandle());
    if (window.windowHandle()->isExposed())
        QTimer::singleShot(0, &app, [&watch] { watch.shown(); });
    // A platform that never reports the exposure still ends the run.
    QTimer::singleShot(1000, &app, [&watch] { watch.shown(); });
    return app.exec();
}
