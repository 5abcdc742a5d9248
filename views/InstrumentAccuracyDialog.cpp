// SPDX-License-Identifier: MIT
#include "InstrumentAccuracyDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace views {

namespace {

// Lets the user type an instrument's accuracy into a grid of line edits and hands it out as plain
// numbers. The constructor stores each edit in fields by range and column; setRows fills those
// edits and rows reads them back, so headings, fields and Row must keep the same column order. OK
// runs trySave, which calls rows, shows the message left in problem_, and emits saveRequested and
// closes only when both the rows and the serial number are usable.
const char* const headings[] = {"Current\n% of reading", "Current\noffset (A)",
                                "Voltage\n% of reading", "Voltage\noffset (V)"};

// A number as typed, with a decimal point or the system's decimal sign.
std::optional<double> amount(const QString& text) {
    // The C locale goes first, so "0.5" means one half whatever the system's decimal sign is; only
    // text it rejects is tried in the system locale.
    bool ok = false;
    double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale::system().toDouble(text.trimmed(), &ok);
    // The parser also accepts words such as "inf" and "nan", hence the finiteness test. Zero is a
    // valid amount.
    return ok && std::isfinite(v) && v >= 0 ? std::optional<double>(v) : std::nullopt;
}

QString text(double v) {
    // Ten significant digits, always with a decimal point, so amount reads the text back at its
    // first attempt; 0.00002 becomes "2e-05".
    return QString::number(v, 'g', 10);
}

} // namespace

InstrumentAccuracyDialog::InstrumentAccuracyDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Instrument Accuracy"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        tr("The reading accuracy from the instrument's data sheet, per current range: "
           "\u00B1(% of reading + offset). Leave a range empty when its accuracy is not known."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* serialRow = new QGridLayout();
    auto* serialLabel = new QLabel(tr("Serial number"), this);
    serialLine = new QLineEdit(this);
    serialLabel->setBuddy(serialLine);
    serialRow->addWidget(serialLabel, 0, 0);
    serialRow->addWidget(serialLine, 0, 1);
    layout->addLayout(serialRow);

    auto* grid = new QGridLayout();
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(tr(headings[c]), this), 0, c + 1);
    for (int r = 0; r < rangeCount; ++r) {
        auto* label = new QLabel(tr("Range %1").arg(r + 1), this);
        grid->addWidget(label, r + 1, 0);
        for (int c = 0; c < 4; ++c) {
            auto* field = new QLineEdit(this);
            // Gives each field a name of its own for screen readers, with the heading's line break
            // made a space: r = 0, c = 1 gives "Range 1 Current offset (A)".
            field->setAccessibleName(
                tr("Range %1 %2")
                    .arg(r + 1)
                    .arg(tr(headings[c]).replace(QLatin1Char('\n'), QLatin1Char(' '))));
            fields[std::size_t(r)][std::size_t(c)] = field;
            grid->addWidget(field, r + 1, c + 1);
        }
    }
    layout->addLayout(grid);
    problemLabel = new QLabel(this);
    problemLabel->setStyleSheet(QStringLiteral("color: #c00000"));
    problemLabel->setWordWrap(true);
    layout->addWidget(problemLabel);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // OK goes to trySave, not to accept, so bad input cannot close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &InstrumentAccuracyDialog::trySave);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void InstrumentAccuracyDialog::setSerial(const QString& serial) {
    serialLine->setText(serial);
}

QString InstrumentAccuracyDialog::serial() const {
    return serialLine->text().trimmed();
}

void InstrumentAccuracyDialog::setRows(const Rows& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        const double values[] = {row ? row->currentPercent : 0, row ? row->currentOffset : 0,
                                 row ? row->voltagePercent : 0, row ? row->voltageOffset : 0};
        // An unset range shows blank fields rather than zeros, because rows would read "0" as an
        // entered accuracy.
        for (std::size_t c = 0; c < 4; ++c)
            fields[r][c]->setText(row ? text(values[c]) : QString());
    }
}

std::optional<InstrumentAccuracyDialog::Rows> InstrumentAccuracyDialog::rows() const {
    Rows out;
    problem_.clear();
    for (std::size_t r = 0; r < out.size(); ++r) {
        int filled = 0;
        for (const QLineEdit* f : fields[r])
            filled += f->text().trimmed().isEmpty() ? 0 : 1;
        // A blank range stays nullopt in the result and is not an error.
        if (filled == 0)
            continue;
        if (filled < 4) {
            problem_ = tr("Range %1: fill in all four fields or none").arg(r + 1);
            return std::nullopt;
        }
        double v[4];
        for (std::size_t c = 0; c < 4; ++c) {
            const auto a = amount(fields[r][c]->text());
            // The first bad field ends the reading, so problem_ names one field at a time.
            if (!a) {
                problem_ = tr("Range %1: \"%2\" is not a number of 0 or more")
                               .arg(r + 1)
                               .arg(fields[r][c]->text().trimmed());
                return std::nullopt;
            }
            v[c] = *a;
        }
        out[r] = Row{v[0], v[1], v[2], v[3]};
    }
    return out;
}

void InstrumentAccuracyDialog::trySave() {
    // Must run before the serial check, since rows clears problem_. A missing serial number then
    // replaces any message about the rows.
    const auto entered = rows();
    if (serial().isEmpty())
        problem_ = tr("Enter the instrument's serial number: the accuracy is kept per instrument");
    problemLabel->setText(problem_);
    if (!entered || serial().isEmpty())
        return; // the dialog stays open with what was typed
    emit saveRequested(serial(), *entered);
    accept();
}

} // namespace views
