// SPDX-License-Identifier: MIT
// The uncertainty of the result on screen and the instrument accuracy it
// takes: "± U (k = 2)" beside each spread line, the budget in a pop-up, the
// Instrument Accuracy dialog (Edit menu), kept per serial number.
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SettingsProfile.h"
#include "measurement/results/SiFormat.h"
#include "views/InstrumentAccuracyDialog.h"
#include "views/MenuBar.h"
#include "views/UncertaintyBudgetDialog.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <cmath>

namespace {

// As HTML, the value with its unit kept on one line (no-break spaces); the
// coverage factor "(k = 2)" may go under it when the column is narrow. (A
// word joiner after the unit's solidus drew a fallback font under Windows
// and doubled the line's height.)
QString unbroken(const QString& text) {
    // Escaped because the result goes into the label's HTML link; each plain space then becomes
    // one at which the line cannot break.
    const auto group = [](const QString& part) {
        return part.toHtmlEscaped().replace(QLatin1Char(' '), QChar(0x00A0));
    };
    // For "± 0.5 Ω (k = 2)" the index is 7: the left part is "± 0.5 Ω", the right part starts at
    // the bracket, and the single plain space put between them is the one place where the line may
    // break. Text without " (" is kept together whole.
    const int factor = text.lastIndexOf(QStringLiteral(" ("));
    return factor < 0 ? group(text)
                      : group(text.left(factor)) + QLatin1Char(' ') + group(text.mid(factor + 1));
}

// The labels of one result line; the pointers are borrowed from the layout.
struct Fields {
    QLabel* uncertainty;
    QLabel* reference;
};

// The order (sheet resistance, resistivity, conductivity) is a shared index: the arrays in
// showUncertainty() and showBudget() follow it, and the link handlers pass it on. A change here
// must be made in all of them.
std::array<Fields, 3> fieldsOf(MainLayout* gui) {
    return {{{gui->sheetuncertainty, gui->sheetreference},
             {gui->resistuncertainty, gui->resistreference},
             {gui->conductuncertainty, gui->conductreference}}};
}

QString number(double v) {
    // Four significant digits, with an exponent where that is shorter: 1234.56 gives "1235",
    // 0.00001 gives "1e-05".
    return QString::number(v, 'g', 4);
}

// Empty text hides the label, so the same call shows a result and takes it away; leaving out the
// tip removes an earlier one.
void setShown(QLabel* label, const QString& text, const QString& tip = {}) {
    label->setText(text);
    label->setToolTip(tip);
    label->setVisible(!text.isEmpty());
}

// Builds six cells per component, in the order the dialog receives them. Value and standard
// uncertainty carry the component's own unit, while the contribution carries the result's. The
// share is a fraction: 0.25 becomes "25.0 %".
std::vector<QStringList> budgetRows(const UncertaintyBudget& b) {
    std::vector<QStringList> rows;
    for (const UncertaintyComponent& c : b.components())
        rows.push_back({c.name, number(c.value) + QLatin1Char(' ') + c.unit,
                        number(c.standardUncertainty) + QLatin1Char(' ') + c.unit,
                        number(c.sensitivity), siFormat(c.contribution()) + b.unit(),
                        QString::number(100 * c.share, 'f', 1) + QStringLiteral(" %")});
    return rows;
}

} // namespace

void MainWindow::initUncertainty() {
    accuracyAction_ = menu_bar->edit_menu->addAction(tr("Instrument &Accuracy\u2026"));
    accuracyAction_->setStatusTip(
        tr("Enter the instrument's reading accuracy per current range for the uncertainty"));
    connect(accuracyAction_, &QAction::triggered, this, &MainWindow::editInstrumentAccuracy);
    connect(sr, &SheetResistivity::runFinished, this, &MainWindow::showUncertainty);
    const auto fields = fieldsOf(gui);
    // The index is captured by value, so each link keeps its own number for showBudget() after the
    // loop has ended.
    for (int i = 0; i < int(fields.size()); ++i)
        connect(fields[std::size_t(i)].uncertainty, &QLabel::linkActivated, this,
                [this, i] { showBudget(i); });
    clearUncertainty();
}

// The file is read at each call and not cached, so an accuracy saved in the dialog counts from the
// next finished run on, while the result on screen keeps its numbers. A result without a serial
// number has no file to look for and gets no accuracy.
std::optional<InstrumentAccuracy> MainWindow::accuracyFor(const RunResult& result) const {
    if (!result.serialNumber)
        return std::nullopt;
    return InstrumentAccuracy::read(
               InstrumentAccuracy::storedPath(SettingsProfile::profileFolder(),
                                              RunDocumentBuilder::serialText(*result.serialNumber)))
        .accuracy;
}

void MainWindow::clearUncertainty() {
    // Without the stored result showBudget() does nothing. The pop-up is only hidden, as it is
    // filled again and reused.
    shownUncertainty_.reset();
    for (const Fields& f : fieldsOf(gui)) {
        setShown(f.uncertainty, {});
        setShown(f.reference, {});
    }
    if (budgetDialog_)
        budgetDialog_->hide();
}

void MainWindow::showUncertainty(const RunResult& result) {
    // Noted before the outcome is looked at, so that even a run that did not complete gives the
    // accuracy dialog its serial number.
    if (result.serialNumber)
        lastSerial_ = RunDocumentBuilder::serialText(*result.serialNumber);
    // Otherwise an earlier run's uncertainty would stay on screen beside this one.
    if (result.outcome != RunOutcome::Completed) {
        clearUncertainty();
        return;
    }
    const RunUncertainty u = RunUncertainty::compute(result, accuracyFor(result));
    // Kept because a click on a link comes long after this call, when the run's result is no
    // longer at hand.
    shownUncertainty_ = u;
    const std::optional<UncertaintyBudget>* at[] = {&u.sheet, &u.resistivity, &u.conductivity};
    const std::optional<UncertaintyBudget>* ref[] = {&u.sheetAtReference, &u.resistivityAtReference,
                                                     &u.conductivityAtReference};
    const QString notes = u.notes.join(QStringLiteral("; "));
    const auto fields = fieldsOf(gui);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& budget = *at[i];
        // The link's target is never opened: activating it leads to the handler set in
        // initUncertainty(). Without a budget the text stays empty and the label is hidden.
        const QString link =
            budget
                ? QStringLiteral("<a href=\"budget\">%1</a>").arg(unbroken(budget->expandedText()))
                : QString();
        setShown(fields[i].uncertainty, link,
                 budget ? tr("The uncertainty budget of this result") +
                              (notes.isEmpty() ? QString() : QLatin1Char('\n') + notes)
                        : QString());
        // Under the spread line: the result at the reference temperature and,
        // for the sheet resistance, what the budget leaves out.
        const auto& corrected = *ref[i];
        // Holds up to two lines: the corrected result and the notes. With neither, the joined text
        // is empty and the label disappears.
        QStringList under;
        if (corrected)
            under << QStringLiteral("%1%2 %3, %4")
                         .arg(siFormat(corrected->value()), corrected->unit(), u.referenceLabel(),
                              corrected->expandedText());
        // Index 0 is the sheet resistance. The notes hold for the whole run, so they are written
        // out once; the other results carry them in their tooltips.
        if (i == 0 && budget && !notes.isEmpty())
            under << notes;
        setShown(fields[i].reference, under.join(QLatin1Char('\n')));
    }
}

// Takes the index 0 to 2 of fieldsOf(), which is used unchecked to subscript the arrays below.
void MainWindow::showBudget(int quantity) {
    if (!shownUncertainty_)
        return;
    const RunUncertainty& u = *shownUncertainty_;
    const std::optional<UncertaintyBudget>* at[] = {&u.sheet, &u.resistivity, &u.conductivity};
    const std::optional<UncertaintyBudget>* ref[] = {&u.sheetAtReference, &u.resistivityAtReference,
                                                     &u.conductivityAtReference};
    // The budget at the reference temperature is preferred, the one at the measured temperature is
    // the fallback, and with neither no pop-up appears.
    const auto& shown = *ref[quantity] ? *ref[quantity] : *at[quantity];
    if (!shown)
        return;
    const QString name = shown->quantity().left(1).toUpper() + shown->quantity().mid(1);
    const QString title =
        *ref[quantity]
            ? QStringLiteral("%1 %2: %3%4")
                  .arg(name, u.referenceLabel(), siFormat(shown->value()), shown->unit())
            : QStringLiteral("%1: %2%3").arg(name, siFormat(shown->value()), shown->unit());
    QStringList lines{tr("Combined standard uncertainty: %1%2")
                          .arg(siFormat(shown->combinedStandardUncertainty()), shown->unit()),
                      tr("Expanded uncertainty (k = 2): \u00B1 %1%2")
                          .arg(siFormat(shown->expandedUncertainty()), shown->unit())};
    // Needed only when the title shows the corrected result; otherwise the title already gives the
    // value as measured.
    if (*ref[quantity] && *at[quantity])
        lines << tr("At the measured temperature: %1%2 %3")
                     .arg(siFormat((*at[quantity])->value()), (*at[quantity])->unit(),
                          (*at[quantity])->expandedText());
    for (const QString& note : u.notes)
        lines << tr("Left out: %1").arg(note);
    // Made at the first click and kept as a child of the window; later clicks refill it.
    if (!budgetDialog_)
        budgetDialog_ = new views::UncertaintyBudgetDialog(this);
    budgetDialog_->showBudget(title, budgetRows(*shown), lines);
}

void MainWindow::editInstrumentAccuracy() {
    auto* dialog = new views::InstrumentAccuracyDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Fills the rows from the file kept for a serial number. The rows start empty and are set in
    // any case, so a serial with nothing stored clears what another one had shown.
    const auto load = [dialog](const QString& serial) {
        views::InstrumentAccuracyDialog::Rows rows;
        const auto stored = InstrumentAccuracy::read(
            InstrumentAccuracy::storedPath(SettingsProfile::profileFolder(), serial));
        // Ranges count from 1 and rows from 0: range 1 goes to rows[0]. A range with no stored
        // accuracy leaves its row empty.
        for (int n = 1; n <= InstrumentAccuracy::rangeCount; ++n)
            if (const auto r = stored.accuracy ? stored.accuracy->range(n) : std::nullopt)
                rows[std::size_t(n - 1)] = views::InstrumentAccuracyDialog::Row{
                    r->current.percentOfReading, r->current.offset, r->voltage.percentOfReading,
                    r->voltage.offset};
        dialog->setRows(rows);
    };
    // Empty until a finished run has brought a serial number; the rows then wait for one to be
    // entered.
    dialog->setSerial(lastSerial_);
    if (!lastSerial_.isEmpty())
        load(lastSerial_);
    // Runs on Enter or when the line loses the focus. The dialog is the connection's context, so
    // the handler goes when the dialog does.
    connect(dialog->serialLine, &QLineEdit::editingFinished, dialog,
            [dialog, load] { load(dialog->serial()); });
    connect(dialog, &views::InstrumentAccuracyDialog::saveRequested, this,
            [this](const QString& serial, const views::InstrumentAccuracyDialog::Rows& rows) {
                InstrumentAccuracy accuracy;
                // Rows left empty are not passed on, so "no accuracy given" stays distinct from an
                // accuracy of zero.
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (rows[i])
                        accuracy.setRange(
                            int(i) + 1,
                            RangeAccuracy{{rows[i]->currentPercent, rows[i]->currentOffset},
                                          {rows[i]->voltagePercent, rows[i]->voltageOffset}});
                // Built just as in accuracyFor(), which is how the next run of this instrument
                // finds the file.
                const QString path =
                    InstrumentAccuracy::storedPath(SettingsProfile::profileFolder(), serial);
                if (const auto problem = accuracy.write(path))
                    print_warning(*problem);
                else
                    print_message(
                        tr("Instrument accuracy saved to: %1").arg(QDir::toNativeSeparators(path)));
            });
    dialog->open();
}
