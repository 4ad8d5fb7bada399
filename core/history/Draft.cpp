#include "core/history/Draft.h"

#include <QTimeZone>

#include <cmath>

namespace lumavert {
namespace {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
constexpr qint64 referenceEpochSeconds = 978307200;

double referenceSeconds(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch() - referenceEpochSeconds * 1000) / 1000.0;
}

std::optional<QDateTime> fromReferenceSeconds(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    const double ms = value.toDouble() * 1000.0 + double(referenceEpochSeconds) * 1000.0;
    if (std::fabs(ms) > 8.64e18)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(ms), QTimeZone::utc());
}

} // namespace

QJsonObject Draft::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper());
    object.insert(QStringLiteral("text"), text);
    object.insert(QStringLiteral("created"), referenceSeconds(created));
    object.insert(QStringLiteral("updated"), referenceSeconds(updated));
    object.insert(QStringLiteral("pinned"), pinned);
    return object;
}

std::optional<Draft> Draft::fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue pinned = object.value(QStringLiteral("pinned"));
    if (!id.isString() || !text.isString())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    const auto created = fromReferenceSeconds(object.value(QStringLiteral("created")));
    const auto updated = fromReferenceSeconds(object.value(QStringLiteral("updated")));
    if (uuid.isNull() || !created || !updated)
        return std::nullopt;
    if (!pinned.isUndefined() && !pinned.isNull() && !pinned.isBool())
        return std::nullopt;
    Draft draft(uuid, text.toString(), *created, *updated);
    draft.pinned = pinned.toBool(false);
    return draft;
}

QString Draft::fileName(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
}

} // namespace lumavert
