// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QAbstractSpinBox;

// Keeps a keystroke in a spin box from silently making a different number.
// A spin box drops a key that would take its text past a limit, so typing
// 250 into a field limited to 200 would leave 25. The guard sees that key
// instead: the field takes the limit and `clamped` says so.
class RangeGuard : public QObject {
    Q_OBJECT

public:
    explicit RangeGuard(QObject* parent = nullptr);

    // Guards `box`; `name` names the field in the message.
    void watch(QAbstractSpinBox* box, const QString& name);

    // "Target Current (mA): 250 is above the maximum 200.00, set to 200.00".
    static QString message(const QString& name, const QString& typed, bool above,
                           const QString& limit);

signals:
    void clamped(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
