// SPDX-License-Identifier: MIT
#pragma once
// GoogleTest shows a QString, QByteArray or QStringList that differs as its
// text, not as a list of 2-byte objects. Included into every test source by
// fpp_add_test; found by argument-dependent lookup in Qt's (global) namespace.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (int i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}
