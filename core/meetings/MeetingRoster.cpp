#include "core/meetings/MeetingRoster.h"

#include <QJsonArray>

#include <cmath>

namespace lumavert {
namespace {

Json::Result<QStringList> stringList(const QJsonObject& object, const QString& key)
{
    auto array = Json::requiredArray(object, key);
    if (!array)
        return tl::make_unexpected(array.error());
    QStringList out;
    for (const QJsonValue& value : *array) {
        if (!value.isString())
            return tl::make_unexpected(Json::Error { key, QStringLiteral("wrong type") });
        out.append(value.toString());
    }
    return out;
}

} // namespace

QJsonObject MeetingRoster::toJson() const
{
    QJsonArray changeArray;
    for (const Change& change : changes) {
        // JSON has no form for a non-finite time; such a change cannot be told apart from 0.
        changeArray.append(
            QJsonObject { { QStringLiteral("at"), std::isfinite(change.at) ? change.at : 0.0 },
                { QStringLiteral("speaking"), QJsonArray::fromStringList(change.speaking) } });
    }
    QJsonObject object { { QStringLiteral("app"), app },
        { QStringLiteral("people"), QJsonArray::fromStringList(people) },
        { QStringLiteral("changes"), changeArray } };
    if (me)
        object.insert(QStringLiteral("me"), *me);
    return object;
}

Json::Result<MeetingRoster> MeetingRoster::fromJson(const QJsonObject& object)
{
    MeetingRoster roster;
    auto app = Json::requiredString(object, QStringLiteral("app"));
    if (!app)
        return tl::make_unexpected(app.error());
    auto people = stringList(object, QStringLiteral("people"));
    if (!people)
        return tl::make_unexpected(people.error());
    auto changes = Json::requiredArray(object, QStringLiteral("changes"));
    if (!changes)
        return tl::make_unexpected(changes.error());
    const QJsonValue me = object.value(QStringLiteral("me"));
    if (!me.isUndefined() && !me.isNull() && !me.isString())
        return tl::make_unexpected(
            Json::Error { QStringLiteral("me"), QStringLiteral("wrong type") });
    roster.app = *app;
    roster.people = *people;
    if (me.isString())
        roster.me = me.toString();
    for (const QJsonValue& value : *changes) {
        if (!value.isObject())
            return tl::make_unexpected(
                Json::Error { QStringLiteral("changes"), QStringLiteral("not an object") });
        auto at = Json::requiredDouble(value.toObject(), QStringLiteral("at"));
        if (!at)
            return tl::make_unexpected(at.error());
        auto speaking = stringList(value.toObject(), QStringLiteral("speaking"));
        if (!speaking)
            return tl::make_unexpected(speaking.error());
        roster.changes.push_back({ *at, *speaking });
    }
    return roster;
}

} // namespace lumavert
