#include "core/foundation/Snippet.h"

#include "platform/Clock.h"

#include <cmath>

namespace lumavert {
namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 kReferenceMs = 978307200000LL;

} // namespace

Snippet Snippet::make(const QString& trigger, const QString& expansion)
{
    return make(trigger, expansion, Clock::system().now());
}

Snippet Snippet::make(const QString& trigger, const QString& expansion, const QDateTime& now)
{
    return Snippet { QUuid::createUuid(), trigger, expansion, now.toUTC() };
}

std::optional<QJsonObject> Snippet::toJson() const
{
    if (!createdAt.isValid())
        return std::nullopt;
    QJsonObject object;
    object.insert(QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper());
    object.insert(QStringLiteral("trigger"), trigger);
    object.insert(QStringLiteral("expansion"), expansion);
    object.insert(
        QStringLiteral("createdAt"), double(createdAt.toMSecsSinceEpoch() - kReferenceMs) / 1000.0);
    return object;
}

std::optional<Snippet> Snippet::fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue trigger = object.value(QStringLiteral("trigger"));
    const QJsonValue expansion = object.value(QStringLiteral("expansion"));
    const QJsonValue createdAt = object.value(QStringLiteral("createdAt"));
    if (!id.isString() || !trigger.isString() || !expansion.isString() || !createdAt.isDouble())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    const double seconds = createdAt.toDouble();
    const bool nilText = id.toString() == QLatin1String("00000000-0000-0000-0000-000000000000");
    if ((uuid.isNull() && !nilText) || !std::isfinite(seconds))
        return std::nullopt;
    return Snippet { uuid, trigger.toString(), expansion.toString(),
        QDateTime::fromMSecsSinceEpoch(
            kReferenceMs + qint64(std::llround(seconds * 1000.0)), Qt::UTC) };
}

} // namespace lumavert
