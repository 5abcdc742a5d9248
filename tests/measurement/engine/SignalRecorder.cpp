// SPDX-License-Identifier: MIT
#include "SignalRecorder.h"

// Turns each connected signal of the measurement into one line in events, so a test can check what
// was emitted and in what order. Signals with data worth checking also overwrite a member, which
// therefore holds the last emission only. The connections have no context object, so each lambda
// runs directly in the emitting thread, and the recorder must outlive any emission from sr.
SignalRecorder::SignalRecorder(SheetResistivity& sr) {
    QObject::connect(&sr, qOverload<const QString&>(&SheetResistivity::text),
                     [this](const QString& t) { events << QStringLiteral("text ") + t; });
    QObject::connect(&sr, qOverload<const QString&, const QString&>(&SheetResistivity::text),
                     [this](const QString& t, const QString& c) {
                         // The two-argument arg() fills both places in one pass, so a "%2" inside
                         // t stays as it is.
                         events << QStringLiteral("text %1 %2").arg(t, c);
                     });
    QObject::connect(&sr, &SheetResistivity::warnsend,
                     [this](const QString& t) { events << QStringLiteral("warn ") + t; });
    QObject::connect(&sr, &SheetResistivity::disable, [this](bool on) {
        events << (on ? QStringLiteral("disable true") : QStringLiteral("disable false"));
    });
    QObject::connect(&sr, &SheetResistivity::resetgui,
                     [this] { events << QStringLiteral("resetgui"); });
    QObject::connect(&sr, &SheetResistivity::plotdata,
                     [this](const QVector<double>& x, const QVector<double>&, int index) {
                         // Only the size of x is logged: index 0 with three x values gives "plot 0
                         // 3".
                         events << QStringLiteral("plot %1 %2").arg(index).arg(x.size());
                     });
    QObject::connect(&sr, &SheetResistivity::resultsend, [this](const QVector<double>& r, double) {
        results = r;
        events << QStringLiteral("result %1").arg(r.size());
    });
    QObject::connect(&sr, &SheetResistivity::savedata,
                     [this](const Table& a, const Table& b, const Table& c) {
                         iv = a;
                         records = b;
                         settings = c;
                         events << QStringLiteral("savedata");
                     });
    QObject::connect(&sr, &SheetResistivity::unexpectedError, [this](const std::exception_ptr& e) {
        QString what;
        try {
            // An exception_ptr gives no access to its message, so it is rethrown here to read
            // what().
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            what = QString::fromUtf8(ex.what());
        }
        events << QStringLiteral("unexpected ") + what;
    });
    QObject::connect(&sr, &SheetResistivity::runFinished, [this](const RunResult& r) {
        // Indexed by the numeric value of outcome, so the order must match its enumerators.
        static const char* const names[] = {"Completed", "Refused", "Stopped", "Failed"};
        result = r;
        ++finishedCount;
        events << QStringLiteral("finished ") + names[static_cast<int>(r.outcome)];
    });
}

// The added space keeps "text" from matching a longer word; the equality test catches events
// without data, such as "resetgui".
QStringList SignalRecorder::of(const QString& kind) const {
    QStringList out;
    for (const auto& e : events)
        if (e.startsWith(kind + QLatin1Char(' ')) || e == kind)
            out << e;
    return out;
}
