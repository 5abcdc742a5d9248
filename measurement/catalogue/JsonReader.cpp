// SPDX-License-Identifier: MIT
#include "measurement/catalogue/JsonReader.h"

#include <cmath>
#include <limits>

// Turns members of a JSON object into typed values and keeps the first thing wrong with them as a
// message, rather than throwing. Reads by key go through member(), which answers Undefined once a
// fault stands, so later reads fall to their neutral values. object() and element() hand out
// readers with a longer path but the same fault string, so a fault found deep inside shows in the
// outermost reader's failed() and error().
JsonReader::JsonReader(QJsonObject object)
    : JsonReader(std::move(object), QString(), std::make_shared<QString>()) {}

JsonReader::JsonReader(QJsonObject object, QString path, std::shared_ptr<QString> fault)
    : object_(std::move(object)), path_(std::move(path)), fault_(std::move(fault)) {}

QString JsonReader::where(const QString& key) const {
    return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key;
}

void JsonReader::fail(const QString& key, const QString& problem) {
    // An empty string means no fault yet, so a later call cannot replace the first message.
    if (fault_->isEmpty())
        *fault_ = where(key) + QStringLiteral(": ") + problem;
}

bool JsonReader::failed() const {
    return !fault_->isEmpty();
}

QString JsonReader::error() const {
    return *fault_;
}

QJsonValue JsonReader::member(const QString& key) {
    if (failed())
        return QJsonValue(QJsonValue::Undefined);
    const auto found = object_.constFind(key);
    if (found == object_.constEnd()) {
        fail(key, QStringLiteral("missing"));
        return QJsonValue(QJsonValue::Undefined);
    }
    return found.value();
}

JsonReader JsonReader::object(const QString& key) {
    const QJsonValue value = member(key);
    if (!value.isUndefined() && !value.isObject())
        fail(key, QStringLiteral("expected an object"));
    // A missing or wrong member gives a reader over an empty object, so the caller can go on
    // reading without a check.
    return JsonReader(value.toObject(), where(key), fault_);
}

JsonReader JsonReader::element(const QString& arrayKey, const QJsonArray& array, int index) {
    const QString path = where(arrayKey) + QStringLiteral("[%1]").arg(index);
    const QJsonValue value = array.at(index);
    // Set without fail(), which given arrayKey would name the array but not the element: "ramp[3]:
    // expected an object".
    if (!value.isObject() && fault_->isEmpty())
        *fault_ = path + QStringLiteral(": expected an object");
    return JsonReader(value.toObject(), path, fault_);
}

QString JsonReader::text(const QString& key) {
    const QJsonValue value = member(key);
    if (value.isUndefined())
        return {};
    if (!value.isString())
        fail(key, QStringLiteral("expected a text"));
    return value.toString();
}

double JsonReader::real(const QString& key) {
    const QJsonValue value = member(key);
    // null stands for NaN and is no fault; a missing member is one and gives 0.0.
    if (value.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    if (value.isUndefined())
        return 0.0;
    if (!value.isDouble())
        fail(key, QStringLiteral("expected a number or null"));
    return value.toDouble();
}

long long JsonReader::whole(const QString& key) {
    const QJsonValue value = member(key);
    if (value.isUndefined())
        return 0;
    // Anything but a number becomes NaN here. 2.5 differs from its floor 2 and is refused, 3.0
    // passes as 3. The size is tested before the cast, which is undefined for a value such as
    // 1e300.
    const double number = value.toDouble(std::numeric_limits<double>::quiet_NaN());
    // Exactly representable whole numbers only (|x| < 2^53).
    if (!value.isDouble() || std::floor(number) != number ||
        std::fabs(number) > 9007199254740992.0) {
        fail(key, QStringLiteral("expected a whole number"));
        return 0;
    }
    return static_cast<long long>(number);
}

QJsonArray JsonReader::array(const QString& key) {
    const QJsonValue value = member(key);
    if (!value.isUndefined() && !value.isArray())
        fail(key, QStringLiteral("expected an array"));
    return value.toArray();
}

QJsonArray JsonReader::textArray(const QString& key) {
    const QJsonArray values = array(key);
    for (int i = 0; i < values.size(); ++i) {
        if (!values.at(i).isString()) {
            fail(key, QStringLiteral("element %1 is not a text").arg(i));
            return {};
        }
    }
    return values;
}

std::vector<double> JsonReader::realArray(const QString& key) {
    const QJsonArray values = array(key);
    std::vector<double> out;
    for (int i = 0; i < values.size(); ++i) {
        const QJsonValue value = values.at(i);
        if (!value.isDouble() && !value.isNull()) {
            // One bad element drops the whole list, not just the rest of it.
            fail(key, QStringLiteral("element %1 is not a number or null").arg(i));
            return {};
        }
        out.push_back(value.isNull() ? std::numeric_limits<double>::quiet_NaN() : value.toDouble());
    }
    return out;
}

bool JsonReader::boolean(const QString& key) {
    const QJsonValue value = member(key);
    if (value.isUndefined())
        return false;
    if (!value.isBool())
        fail(key, QStringLiteral("expected true or false"));
    return value.toBool();
}
