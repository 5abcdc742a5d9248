// SPDX-License-Identifier: MIT
#include "QueueItem.h"

#include "measurement/catalogue/IsoTime.h"

#include <QUuid>
#include <array>
#include <utility>

namespace {

using State = QueueItem::State;
using Kind = QueueItem::Kind;

// Turns a queue item into a JSON object and back, with the tables here as the one source of the
// words used in both directions. Writing looks up the word for an enum value; reading looks up the
// value for a word and rejects words it does not find. Reading fills a local item check by check
// and stops at the first failure, so the caller gets either a complete item or nothing plus one
// error text.
const std::array<std::pair<State, const char*>, 7> stateNames{{
    {State::Waiting, "waiting"},
    {State::Running, "running"},
    {State::Done, "done"},
    {State::Warning, "warning"},
    {State::Failed, "failed"},
    {State::Skipped, "skipped"},
    {State::Stopped, "stopped"},
}};

const std::array<std::pair<Kind, const char*>, 2> kindNames{{
    {Kind::Run, "run"},
    {Kind::Map, "map"},
}};

// Linear search by value. A value without a row gives a null string, which toJson would write and
// fromJson would then refuse, so a new enumerator needs its row and a larger array size.
template <typename Enum, std::size_t N>
QString nameIn(const std::array<std::pair<Enum, const char*>, N>& names, Enum value) {
    for (const auto& [item, name] : names)
        if (item == value)
            return QString::fromLatin1(name);
    return {};
}

// The comparison is exact and case-sensitive: "done" gives State::Done, while "Done" gives
// nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> valueIn(const std::array<std::pair<Enum, const char*>, N>& names,
                            const QString& text) {
    for (const auto& [item, name] : names)
        if (text == QLatin1String(name))
            return item;
    return std::nullopt;
}

// The text members of an item, each required to be a string ("" allowed).
const std::pair<const char*, QString QueueItem::*> textMembers[] = {
    {"id", &QueueItem::id},
    {"sample", &QueueItem::sample},
    {"result", &QueueItem::result},
    {"runId", &QueueItem::runId},
    {"addedBy", &QueueItem::addedBy}};

} // namespace

QString QueueItem::stateName(State state) {
    return nameIn(stateNames, state);
}

std::optional<State> QueueItem::stateOf(const QString& name) {
    return valueIn(stateNames, name);
}

QString QueueItem::kindName(Kind kind) {
    return nameIn(kindNames, kind);
}

std::optional<Kind> QueueItem::kindOf(const QString& name) {
    return valueIn(kindNames, name);
}

QJsonObject QueueItem::toJson() const {
    QJsonObject o{{QStringLiteral("kind"), kindName(kind)},
                  {QStringLiteral("options"), options},
                  {QStringLiteral("state"), stateName(state)},
                  {QStringLiteral("added"), IsoTime::format(added)}};
    // The same member table drives fromJson, so a text field added there is both written and
    // required on reading.
    for (const auto& [name, member] : textMembers)
        o.insert(QString::fromLatin1(name), this->*member);
    return o;
}

std::optional<QueueItem> QueueItem::fromJson(const QJsonObject& o, QString& error) {
    QueueItem item;
    for (const auto& [name, member] : textMembers) {
        const QJsonValue value = o.value(QString::fromLatin1(name));
        if (!value.isString()) {
            error = QStringLiteral("\"%1\" must be a string").arg(QLatin1String(name));
            return std::nullopt;
        }
        item.*member = value.toString();
    }
    // The text must parse as a uuid, but the id keeps its original spelling.
    if (QUuid::fromString(item.id).isNull()) {
        error = QStringLiteral("\"id\" must be a uuid, not \"%1\"").arg(item.id);
        return std::nullopt;
    }
    const auto kind = kindOf(o.value(QStringLiteral("kind")).toString());
    if (!kind) {
        error = QStringLiteral("\"kind\" must be run or map");
        return std::nullopt;
    }
    item.kind = *kind;
    // A missing or non-string state becomes an empty string here, matches no row and gets the same
    // error as an unknown word.
    const auto state = stateOf(o.value(QStringLiteral("state")).toString());
    if (!state) {
        error = QStringLiteral("\"state\" must be one of waiting, running, done, warning, "
                               "failed, skipped, stopped");
        return std::nullopt;
    }
    item.state = *state;
    // Checked first because toObject() would quietly turn a missing or mistyped value into an
    // empty object; an object that really is empty passes.
    if (!o.value(QStringLiteral("options")).isObject()) {
        error = QStringLiteral("\"options\" must be an object");
        return std::nullopt;
    }
    item.options = o.value(QStringLiteral("options")).toObject();
    const auto added = IsoTime::parse(o.value(QStringLiteral("added")).toString());
    if (!added) {
        error = QStringLiteral("\"added\" must be an ISO 8601 time");
        return std::nullopt;
    }
    item.added = *added;
    return item;
}
