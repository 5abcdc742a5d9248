// SPDX-License-Identifier: MIT
#include "views/history/StoredRunPanel.h"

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

QString quantity(double value, const char* unit) {
    return std::isfinite(value) ? siFormat(value) + QString::fromUtf8(unit) : QStringLiteral("-");
}

QString millimetres(double value) {
    return std::isfinite(value) ? QString::number(value, 'g', 6) + QStringLiteral(" mm")
                                : QStringLiteral("-");
}

QString shapeOf(const RunDocument::Settings& s) {
    if (s.geometry == QLatin1String("Circular"))
        return QStringLiteral("Circular, %1 across").arg(millimetres(s.diameter));
    return QStringLiteral("%1, %2 \u00D7 %3")
        .arg(s.geometry, millimetres(s.longSide), millimetres(s.shortSide));
}

struct Row {
    const char* label;
    std::function<QString(const RunDocument&)> text;
};

// What the run was measured with, in the order of the window's own fields.
const Row rows[] = {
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
    {"Connection", [](const RunDocument& d) { return d.settings.connection; }},
    {"Current range",
     [](const RunDocument& d) {
         return QStringLiteral("%1 (up to %2)")
             .arg(d.settings.range)
             .arg(quantity(d.settings.currentLimit, "A"));
     }},
    {"Samples per point",
     [](const RunDocument& d) { return QString::number(d.settings.samplesPerPoint); }},
    {"Source / sense",
     [](const RunDocument& d) {
         return d.settings.sourceChannel + QStringLiteral(" / ") + d.settings.senseChannel;
     }},
    {"Probe spacing", [](const RunDocument& d) { return millimetres(d.settings.probeSpacing); }},
    {"Target current",
     [](const RunDocument& d) { return quantity(d.settings.targetCurrent, "A"); }},
    {"Maximum voltage", [](const RunDocument& d) { return quantity(d.settings.maxVoltage, "V"); }},
    {"Voltage increment",
     [](const RunDocument& d) { return quantity(d.settings.voltageIncrement, "V"); }},
    {"Repeats", [](const RunDocument& d) { return QString::number(d.settings.repeats); }},
    {"Sample shape", [](const RunDocument& d) { return shapeOf(d.settings); }},
    {"Thickness",
     [](const RunDocument& d) {
         return d.settings.thickness > 0 ? quantity(d.settings.thickness, "m")
                                         : QStringLiteral("not given");
     }},
};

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
    for (const Row& row : rows) {
        auto* value = new QLabel(fields);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        value->setWordWrap(true);
        settingsForm_->addRow(QString::fromUtf8(row.label), value);
    }
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addLayout(who);
    fieldsLayout->addWidget(measuredWith);
    fieldsLayout->addLayout(settingsForm_);
    fieldsLayout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(fields);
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
    for (int i = 0; i < int(std::size(rows)); ++i) {
        // A long address or path may not fit the panel: whole in its tooltip.
        auto* value =
            static_cast<QLabel*>(settingsForm_->itemAt(i, QFormLayout::FieldRole)->widget());
        value->setText(rows[i].text(d));
        value->setToolTip(value->text());
    }
}

QString StoredRunPanel::rowText(const QString& label) const {
    for (int i = 0; i < int(std::size(rows)); ++i)
        if (label == QString::fromUtf8(rows[i].label))
            return static_cast<QLabel*>(settingsForm_->itemAt(i, QFormLayout::FieldRole)->widget())
                ->text();
    return {};
}
