// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Names in the order people read them: digits compare as numbers, so
// "Wafer site 2" comes before "Wafer site 10"; letters compare without case.
class NaturalOrder {
public:
    // A key that sorts as the name reads: lower case, every run of digits
    // padded with zeros to one width.
    static QString key(const QString& name);
    static bool less(const QString& a, const QString& b);
    static void sort(QStringList& names);
};
