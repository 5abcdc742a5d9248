// SPDX-License-Identifier: MIT
#include "views/history/StoredRunPanel.h"

#include "measurement/files/RunPlanFields.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/results/SiFormat.h"
#include "views/history/RunTableModel.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

namespace {

// Shows a stored run's document as read-only text in a form built once and refilled for each run.
// The constructor makes one value label for every entry of runRows and then for every
// RunPlanFields field, and keeps them in values_; showRun walks the two tables in that same order,
// so position alone ties a text to its row. Rows that do not apply are hidden rather than removed,
// and shownRows and rowText read back what is left visible. The number helpers give "-" for values
// that are not finite.
QString quantity(double value, const char* unit) {
    return std::isfinite(value) ? siFormat(value) + QString::fromUtf8(unit) : QStringLiteral("-");
}

// Up to six significant digits and no SI prefix: 12.50 gives "12.5 mm", and from a million on the
// number turns to exponent form.
QString millimetres(double value) {
    return std::isfinite(value) ? QString::number(value, 'g', 6) + QStringLiteral(" mm")
                                : QStringLiteral("-");
}

// One row about the run itself: its label and the function that draws its text from the document.
// A new entry in runRows gets its label and its filling from the loops in the constructor and
// showRun.
struct RunRow {
    const char* label;
    std::function<QString(const RunDocument&)> text;
};

// What the run was, before what it was measured with.
const RunRow runRows[] = {
    {"Started", [](const RunDocument& d) { return RunTableModel::timeText(d.start); }},
    {"Outcome",
     [](const RunDocument& d) {
         const QString word = RunDocument::outcomeWord(d.outcome);
         return d.outcomeMessage.isEmpty() ? word : word + QStringLiteral(": ") + d.outcomeMessage;
     }},
    {"Instrument",
     [](const RunDocument& d) {
         QString text = d.instrument.model;
         if (!d.instrument.serialNumber.isEmpty())
             text += QStringLiteral(" (%1)").arg(d.instrument.serialNumber);
         return text + QStringLiteral(" at ") + d.instrument.address;
     }},
    {"Source / sense",
     [](const RunDocument& d) {
         return d.settings.sourceChannel + QStringLiteral(" / ") + d.settings.senseChannel;
     }},
};

// A run plan's field as the panel shows it: the range with its limit, sizes in
// millimetres, other quantities with an SI prefix.
QString planText(const RunPlanFields::Field& field, const RunPlan& plan, double currentLimit) {
    // The special cases come before the general ones, which would otherwise show these fields as
    // plain values.
    if (QLatin1String(field.key) == QLatin1String(SettingsKeys::range))
        return QStringLiteral("%1 (up to %2)").arg(plan.range).arg(quantity(currentLimit, "A"));
    // Written as a negation so that NaN, which fails the comparison, counts as not given along
    // with zero and negative values.
    if (QLatin1String(field.key) == QLatin1String(SettingsKeys::thickness) && !(plan.thickness > 0))
        return QStringLiteral("not given");
    // text, whole and number are pointers to members of RunPlan; a field with neither of the first
    // two is read through number, so that one must be set.
    if (field.text)
        return plan.*field.text;
    if (field.whole)
        return QString::number(plan.*field.whole);
    if (QLatin1String(field.unit) == QLatin1String("mm"))
        return millimetres(plan.*field.number);
    return quantity(plan.*field.number, field.unit);
}

QLineEdit* readOnlyLine(const QString& name, QWidget* parent) {
    auto* line = new QLineEdit(parent);
    line->setReadOnly(true);
    line->setAccessibleName(name);
    return line;
}

} // namespace

StoredRunPanel::StoredRunPanel(QWidget* parent) : QWidget(parent) {
    heading = new QLabel(this);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral(
        "QLabel { background: #e3f2fd; color: #0d3c61; border: 1px solid #64b5f6; padding: 6px; "
        "font-weight: bold; }"));
    // Made without a parent: they get one when the layout holding them is added to fieldsLayout,
    // which belongs to fields.
    sampleLine = readOnlyLine(QStringLiteral("Stored run's sample"), nullptr);
    operatorLine = readOnlyLine(QStringLiteral("Stored run's operator"), nullptr);
    notesText = new QPlainTextEdit;
    notesText->setReadOnly(true);
    notesText->setAccessibleName(QStringLiteral("Stored run's notes"));
    notesText->setMaximumHeight(notesText->fontMetrics().lineSpacing() * 4);

    // Labels above their values: the panel is narrow, beside a window that
    // fills a 1280 pixel screen by itself.
    auto* who = new QFormLayout;
    who->setRowWrapPolicy(QFormLayout::WrapAllRows);
    who->addRow(QStringLiteral("Sample"), sampleLine);
    who->addRow(QStringLiteral("Operator"), operatorLine);
    who->addRow(QStringLiteral("Notes"), notesText);

    // The fields scroll; the heading and the way back stay in sight.
    auto* fields = new QWidget;
    auto* measuredWith = new QLabel(QStringLiteral("<b>Measured with</b>"), fields);
    settingsForm_ = new QFormLayout;
    settingsForm_->setRowWrapPolicy(QFormLayout::WrapAllRows);
    // The order of these calls fixes the positions in values_ that showRun counts through.
    const auto addRow = [this, fields](const char* label) {
        auto* value = new QLabel(fields);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        value->setWordWrap(true);
        settingsForm_->addRow(QString::fromUtf8(label), value);
        values_.push_back(value);
    };
    for (const RunRow& row : runRows)
        addRow(row.label);
    for (const RunPlanFields::Field& field : RunPlanFields::fields)
        addRow(field.label);
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addLayout(who);
    fieldsLayout->addWidget(measuredWith);
    fieldsLayout->addLayout(settingsForm_);
    fieldsLayout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(fields);
    // The content follows the width of the scroll area, so long values wrap instead of running out
    // of sight with the horizontal bar off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);

    backButton = new QPushButton(QStringLiteral("Back to the Current Run"), this);
    backButton->setToolTip(
        QStringLiteral("Show the window's own measurement again, as it was before"));
    connect(backButton, &QPushButton::clicked, this, &StoredRunPanel::backRequested);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(scroll, 1);
    layout->addWidget(backButton);
}

void StoredRunPanel::showRun(const RunDocument& d) {
    heading->setText(QStringLiteral("A stored run is shown, not the current measurement: "
                                    "\"%1\" of %2.")
                         .arg(d.sample, RunTableModel::timeText(d.start)));
    sampleLine->setText(d.sample);
    operatorLine->setText(d.operatorName);
    notesText->setPlainText(d.notes);
    const auto show = [this](int index, const QString& text, bool shown) {
        QLabel* value = values_[index];
        // A long address or path may not fit the panel: whole in its tooltip.
        value->setText(text);
        value->setToolTip(text);
        value->setVisible(shown);
        // The form's label is a separate widget and would stay behind alone if only the value were
        // hidden.
        if (QWidget* label = settingsForm_->labelForField(value))
            label->setVisible(shown);
    };
    int index = 0;
    for (const RunRow& row : runRows)
        show(index++, row.text(d), true);
    const RunPlan plan = d.settings.plan();
    for (const RunPlanFields::Field& field : RunPlanFields::fields) {
        const bool applies = RunPlanFields::applies(field, plan);
        // index moves on for a field that does not apply too; skipping it would put later texts in
        // the wrong rows.
        show(index++, applies ? planText(field, plan, d.settings.currentLimit) : QString(),
             applies);
    }
}

QString StoredRunPanel::rowText(const QString& label) const {
    // The first visible row with exactly this label wins; hidden rows are not found.
    for (const auto& [name, text] : shownRows())
        if (name == label)
            return text;
    return {};
}

std::vector<std::pair<QString, QString>> StoredRunPanel::shownRows() const {
    std::vector<std::pair<QString, QString>> out;
    for (QLabel* value : values_) {
        // isVisibleTo asks whether the row would show if the panel did, so the list is right even
        // before the panel itself is on screen.
        if (!value->isVisibleTo(this))
            continue;
        const auto* label = qobject_cast<QLabel*>(settingsForm_->labelForField(value));
        out.emplace_back(label ? label->text() : QString(), value->text());
    }
    return out;
}
