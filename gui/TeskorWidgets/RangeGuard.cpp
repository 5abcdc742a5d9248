// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/RangeGuard.h"

#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QValidator>
#include <cmath>
#include <optional>

namespace {

struct Field {
    double minimum;
    double maximum;
    int decimals;
    // What the field shows around its number ("" or, say, " mm").
    QString prefix;
    QString suffix;
};

std::optional<Field> fieldOf(const QAbstractSpinBox* box) {
    if (const auto* real = qobject_cast<const QDoubleSpinBox*>(box))
        return Field{real->minimum(), real->maximum(), real->decimals(), real->prefix(),
                     real->suffix()};
    if (const auto* whole = qobject_cast<const QSpinBox*>(box))
        return Field{static_cast<double>(whole->minimum()), static_cast<double>(whole->maximum()),
                     0, whole->prefix(), whole->suffix()};
    return std::nullopt;
}

// The typed number without the field's prefix and suffix, where they are
// still there.
QString numberOf(const QString& text, const Field& field) {
    QString number = text.trimmed();
    const QString prefix = field.prefix.trimmed();
    const QString suffix = field.suffix.trimmed();
    if (!prefix.isEmpty() && number.startsWith(prefix))
        number = number.mid(prefix.size());
    if (!suffix.isEmpty() && number.endsWith(suffix))
        number.chop(suffix.size());
    return number.trimmed();
}

double valueOf(const QAbstractSpinBox* box) {
    if (const auto* real = qobject_cast<const QDoubleSpinBox*>(box))
        return real->value();
    if (const auto* whole = qobject_cast<const QSpinBox*>(box))
        return whole->value();
    return 0;
}

// The field takes `value` as it takes any: rounded to its decimals.
void setValueOf(QAbstractSpinBox* box, double value) {
    if (auto* real = qobject_cast<QDoubleSpinBox*>(box))
        real->setValue(value);
    else if (auto* whole = qobject_cast<QSpinBox*>(box))
        whole->setValue(static_cast<int>(std::lround(value)));
}

// Text on its way to being a number: a sign, digits, and for fields with
// decimals one decimal point (the locale's), with the field's prefix and
// suffix where they are left.
QRegularExpression numberInTheMaking(const QLocale& locale, const Field& field) {
    const QString point = QRegularExpression::escape(QString(locale.decimalPoint()));
    const QString digits =
        field.decimals > 0 ? QStringLiteral("\\d*(%1\\d*)?").arg(point) : QStringLiteral("\\d*");
    const auto optional = [](const QString& text) {
        return text.trimmed().isEmpty()
                   ? QString()
                   : QStringLiteral("(%1)?").arg(QRegularExpression::escape(text.trimmed()));
    };
    return QRegularExpression(QStringLiteral("^\\s*%1\\s*[+-]?%2\\s*%3\\s*$")
                                  .arg(optional(field.prefix), digits, optional(field.suffix)));
}

// The field's own validator, widened to let any number in the making be
// typed: whether it fits the field is decided when it is committed.
class TypingValidator : public QValidator {
public:
    TypingValidator(QAbstractSpinBox* box, const Field& field)
        : QValidator(box), box_(box), pattern_(numberInTheMaking(box->locale(), field)) {}

    State validate(QString& input, int& position) const override {
        QString copy = input;
        const State own = box_->validate(copy, position);
        if (own != Invalid) {
            input = copy;
            return own;
        }
        return pattern_.match(input).hasMatch() ? Intermediate : Invalid;
    }

    void fixup(QString& input) const override { box_->fixup(input); }

private:
    QAbstractSpinBox* box_;
    QRegularExpression pattern_;
};

QLineEdit* lineOf(const QAbstractSpinBox* box) {
    return box->findChild<QLineEdit*>();
}

bool isCommitKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

RangeGuard::RangeGuard(QObject* parent) : QObject(parent) {}

void RangeGuard::watch(QAbstractSpinBox* box) {
    const auto field = fieldOf(box);
    QLineEdit* line = lineOf(box);
    if (!field || !line)
        return;
    // The value follows the text only when it is committed.
    box->setKeyboardTracking(false);
    line->setValidator(new TypingValidator(box, *field));
    box->installEventFilter(this);
    boxes_ << box;
}

void RangeGuard::commitAll() {
    for (QAbstractSpinBox* box : std::as_const(boxes_))
        if (box)
            commit(box);
}

QString RangeGuard::message(const QString& name, const QString& typed, bool above,
                            const QString& limit) {
    return QStringLiteral("%1: %2 is %3 %4, set to %4")
        .arg(name, typed,
             above ? QStringLiteral("above the maximum") : QStringLiteral("below the minimum"),
             limit);
}

bool RangeGuard::eventFilter(QObject* watched, QEvent* event) {
    // Before the field itself takes its text: what it then reads is a value
    // it accepts, the one the message names.
    // A context menu taking the focus commits nothing yet.
    const bool focusOut = event->type() == QEvent::FocusOut &&
                          static_cast<const QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
    if (isCommitKey(event) || focusOut)
        if (auto* box = qobject_cast<QAbstractSpinBox*>(watched))
            commit(box);
    return false;
}

void RangeGuard::commit(QAbstractSpinBox* box) {
    const auto field = fieldOf(box);
    const QLineEdit* line = lineOf(box);
    if (!field || !line)
        return;
    QString text = line->text();
    int position = line->cursorPosition();
    if (box->validate(text, position) == QValidator::Acceptable) {
        box->interpretText();
        return;
    }
    const QString name = box->accessibleName();
    const QString typed = numberOf(line->text(), *field);
    bool number = false;
    const double value = box->locale().toDouble(typed, &number);
    if (!number) {
        setValueOf(box, valueOf(box)); // shows the value it keeps
        emit corrected(
            typed.isEmpty()
                ? QStringLiteral("%1: no number given, kept at %2").arg(name, box->text())
                : QStringLiteral("%1: \"%2\" is not a number, kept at %3")
                      .arg(name, typed, box->text()));
        return;
    }
    if (value > field->maximum || value < field->minimum) {
        const bool above = value > field->maximum;
        setValueOf(box, above ? field->maximum : field->minimum);
        emit corrected(message(name, typed, above, box->text()));
        return;
    }
    setValueOf(box, value);
    if (valueOf(box) != value)
        emit corrected(
            QStringLiteral("%1: %2 has more decimals than the field keeps (%3), set to %4")
                .arg(name, typed, QString::number(field->decimals), box->text()));
}
