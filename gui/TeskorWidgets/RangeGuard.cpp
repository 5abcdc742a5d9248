// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/RangeGuard.h"

#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <optional>

namespace {

// Filters the key presses of watched spin boxes before the boxes handle them. For a printable key
// it builds the text the field would then hold and asks the box's own validate about it. A key
// passes through unless that text is rejected and reads as a number outside the limits; then the
// field takes the nearer limit and clamped is emitted. The field's name is stored as a property on
// the box itself, so one guard can serve several boxes without keeping a list.
const char* const nameProperty = "rangeGuardName";

struct Range {
    double minimum;
    double maximum;
};

// Gives nothing for a null box or another kind of spin box, and eventFilter then lets the key
// through.
std::optional<Range> rangeOf(const QAbstractSpinBox* box) {
    if (const auto* real = qobject_cast<const QDoubleSpinBox*>(box))
        return Range{real->minimum(), real->maximum()};
    if (const auto* whole = qobject_cast<const QSpinBox*>(box))
        return Range{static_cast<double>(whole->minimum()), static_cast<double>(whole->maximum())};
    return std::nullopt;
}

void setToLimit(QAbstractSpinBox* box, double limit) {
    if (auto* real = qobject_cast<QDoubleSpinBox*>(box))
        real->setValue(limit);
    else if (auto* whole = qobject_cast<QSpinBox*>(box))
        whole->setValue(static_cast<int>(limit));
}

// The line's text as it would read with the key's text typed into it.
QString typedText(const QLineEdit& line, const QString& keyText) {
    QString text = line.text();
    // Typing replaces a selection, so the preview does too; otherwise the key goes in at the
    // cursor, and "25" with 0 typed at the end reads "250".
    if (line.hasSelectedText())
        return text.replace(line.selectionStart(), line.selectedText().size(), keyText);
    return text.insert(line.cursorPosition(), keyText);
}

} // namespace

RangeGuard::RangeGuard(QObject* parent) : QObject(parent) {}

void RangeGuard::watch(QAbstractSpinBox* box, const QString& name) {
    box->setProperty(nameProperty, name);
    box->installEventFilter(this);
}

QString RangeGuard::message(const QString& name, const QString& typed, bool above,
                            const QString& limit) {
    return QStringLiteral("%1: %2 is %3 %4, set to %4")
        .arg(name, typed, above ? QStringLiteral("above the maximum") : QStringLiteral("below the minimum"),
             limit);
}

bool RangeGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* box = qobject_cast<QAbstractSpinBox*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QLineEdit* line = box ? box->findChild<QLineEdit*>() : nullptr;
    const auto range = rangeOf(box);
    // Keys without printable text, such as Backspace or the arrows, are left to the box.
    if (!line || !range || key->text().isEmpty() || !key->text().at(0).isPrint())
        return false;
    QString candidate = typedText(*line, key->text());
    int position = line->cursorPosition();
    if (box->validate(candidate, position) != QValidator::Invalid)
        return false;
    bool ok = false;
    const QString trimmed = candidate.trimmed();
    // Parsed in the box's locale, so the decimal separator matches what the field accepts.
    const double typed = box->locale().toDouble(trimmed, &ok);
    if (!ok || (typed >= range->minimum && typed <= range->maximum))
        return false;
    // With limits 0 to 200 and the text "250", typed is above the maximum and the field becomes
    // 200.
    const bool above = typed > range->maximum;
    setToLimit(box, above ? range->maximum : range->minimum);
    box->selectAll();
    // The box's text is read after the limit is set, so the message shows the limit as the field
    // formats it.
    emit clamped(message(box->property(nameProperty).toString(), trimmed, above, box->text()));
    // Consumes the key; passed on, it would overwrite the limit just selected.
    return true;
}
