// SPDX-License-Identifier: MIT
#include "views/history/NaturalOrder.h"

#include <algorithm>

namespace {

// Wider than any number a sample or site name holds.
constexpr int digitWidth = 20;

} // namespace

QString NaturalOrder::key(const QString& name) {
    QString key;
    key.reserve(name.size() + digitWidth);
    for (int i = 0; i < name.size();) {
        if (!name[i].isDigit()) {
            key += name[i].toLower();
            ++i;
            continue;
        }
        int end = i;
        while (end < name.size() && name[end].isDigit())
            ++end;
        QString digits = name.mid(i, end - i);
        // Leading zeros do not make a number larger: "007" is 7.
        while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
            digits.remove(0, 1);
        key += QString(std::max(0, digitWidth - int(digits.size())), QLatin1Char('0')) + digits;
        i = end;
    }
    return key;
}

bool NaturalOrder::less(const QString& a, const QString& b) {
    const QString ka = key(a);
    const QString kb = key(b);
    return ka != kb ? ka < kb : a < b;
}

void NaturalOrder::sort(QStringList& names) {
    std::sort(names.begin(), names.end(), &NaturalOrder::less);
}
