// SPDX-License-Identifier: MIT
#include "WindowLog.h"

#include "gui/TeskorWidgets/MessageText.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Each line starts with "hh:mm:ss: ".
const QRegularExpression timeStamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d: "));

// findBlockByNumber gives an invalid block for a negative or too large index, so callers test
// isValid() instead of checking the range first.
QTextBlock blockAt(const QTextDocument* document, int index) {
    return document->findBlockByNumber(index);
}

} // namespace

QStringList WindowLog::lines() const {
    QStringList result;
    const QTextDocument* document = log_->document();
    // An empty QTextDocument still holds one empty block; without this return the loop would add
    // one empty line and size() would say 1.
    if (document->isEmpty())
        return result;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        // The pattern is anchored at the start, so "12:34:56: Disconnected" becomes "Disconnected"
        // while a time later in the message stays.
        text.remove(timeStamp);
        result << text;
    }
    return result;
}

QString WindowLog::colourAt(int index) const {
    const QTextBlock block = blockAt(log_->document(), index);
    if (!block.isValid())
        return QStringLiteral("?");
    // The message follows the time stamp; its last fragment carries its colour.
    QColor colour;
    // Stays false for a block without fragments, which then counts as uncoloured.
    bool coloured = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        coloured = format.hasProperty(QTextFormat::ForegroundBrush);
        colour = format.foreground().color();
    }
    if (!coloured)
        return QString();
    // name() writes its hex digits in lower case, and the codes below are in upper case.
    const QString hex = colour.name(QColor::HexRgb).toUpper();
    if (hex == QLatin1String("#AC1B2C"))
        return QStringLiteral("r");
    if (hex == QLatin1String("#009639"))
        return QStringLiteral("g");
    if (hex == QLatin1String("#39499C"))
        return QStringLiteral("b");
    if (hex == QLatin1String("#000000"))
        return QString();
    return QStringLiteral("?");
}

QString WindowLog::colourOf(const QString& line) const {
    // lines() adds one entry for each block, empty ones too, so a position in its list is also the
    // block number colourAt needs.
    const int index = int(lines().lastIndexOf(line));
    return index < 0 ? QStringLiteral("-") : colourAt(index);
}
