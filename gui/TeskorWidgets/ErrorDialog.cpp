// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/ErrorDialog.h"

#include "gui/util/TeskorRC.h"

#include <QIcon>

// Fills a critical message box with the software's name, the log's path and the report; showing it
// is left to the caller.
ErrorDialog::ErrorDialog(const QString& software, const QStringList& reportLines,
                         const QString& logPath, QWidget* parent)
    : QMessageBox(parent) {
    setWindowTitle(software + QStringLiteral(" Error"));
    setWindowIcon(TeskorRC::windowIcon());
    setIcon(QMessageBox::Critical);
    setStandardButtons(QMessageBox::Ok);
    // A log path is never markup, whatever characters it holds.
    setTextFormat(Qt::PlainText);
    // The two-argument arg fills both markers in one pass, so a "%1" inside the name or path stays
    // untouched.
    setText(QStringLiteral("%1 has encountered an unexpected error.\nIt has been logged in %2")
                .arg(software, logPath));
    setDetailedText(reportLines.join(QString()));
}
