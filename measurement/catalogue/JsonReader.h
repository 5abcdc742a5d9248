// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <vector>

// Reads members of a JSON object by name and type, keeping the first fault as
// a message with the member's path ("settings.repeats: expected a whole
// number"). After a fault every read returns a neutral value, so a reader can
// read a whole structure and check failed() once at the end.
class JsonReader {
public:
    explicit JsonReader(QJsonObject object);

    // A reader for the member object key (path "parent.key"), sharing the fault.
    JsonReader object(const QString& key);
    // A reader for an element of an array read with array() ("repeats[3]").
    JsonReader element(const QString& arrayKey, const QJsonArray& array, int index);

    QString text(const QString& key);
    // A JSON number, or null for not-a-number.
    double real(const QString& key);
    long long whole(const QString& key);
    QJsonArray array(const QString& key);
    QJsonArray textArray(const QString& key);
    // Numbers, null for not-a-number.
    std::vector<double> realArray(const QString& key);
    bool boolean(const QString& key);

    // Whether the object has the member: for members a newer document adds.
    bool has(const QString& key) const { return object_.contains(key); }

    void fail(const QString& key, const QString& problem);
    bool failed() const;
    QString error() const;

private:
    JsonReader(QJsonObject object, QString path, std::shared_ptr<QString> fault);
    QString where(const QString& key) const;
    QJsonValue member(const QString& key);

    QJsonObject object_;
    QString path_;
    std::shared_ptr<QString> fault_;
};
