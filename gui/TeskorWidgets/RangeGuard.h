// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractSpinBox;

// Checks what is typed into a number field when it is committed (Enter, the
// field losing focus, or commitAll() before a run), never while it is typed.
// A spin box on its own drops a key that would take its text past a limit,
// so typing 1000 into a field limited to 10 went through 10, back to 0 and
// ended at 0 while a message said 10. Guarded, the field shows what is typed
// until it is committed; then a number past a limit takes the limit, one
// with more decimals than the field keeps is rounded, and text that is no
// number keeps the field's value, each said through `corrected` with the
// value the field then holds.
class RangeGuard : public QObject {
    Q_OBJECT

public:
    explicit RangeGuard(QObject* parent = nullptr);

    // Guards `box`; the message names it by its accessible name, read when
    // the message is made (the target current's unit follows the range).
    void watch(QAbstractSpinBox* box);
    // Commits the typed text of every guarded field, as a run is begun.
    void commitAll();

    // "Target Current (mA): 250 is above the maximum 200.00, set to 200.00".
    static QString message(const QString& name, const QString& typed, bool above,
                           const QString& limit);

signals:
    void corrected(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the field's typed text as its value, correcting it where it
    // must; the text of an unchanged field is left alone.
    void commit(QAbstractSpinBox* box);

    QList<QPointer<QAbstractSpinBox>> boxes_;
};
