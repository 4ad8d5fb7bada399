#include "core/foundation/DictionaryEntry.h"

#include <QJsonValue>

#include <cmath>

namespace lumavert {
namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 kReferenceMs = 978307200000LL;

double referenceSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - kReferenceMs) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(
        kReferenceMs + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

// Absent and null read as absent; any other type is a decoding failure.
enum class Presence { absent, present, invalid };

Presence optionalDate(const QJsonObject& object, const QString& key, std::optional<QDateTime>& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return Presence::absent;
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return Presence::invalid;
    out = fromReferenceSeconds(value.toDouble());
    return Presence::present;
}

} // namespace

DictionaryEntry DictionaryEntry::make(
    const QString& term, const std::optional<QString>& misspelling, const QDateTime& now)
{
    DictionaryEntry entry;
    entry.id = QUuid::createUuid();
    entry.term = term;
    entry.misspelling = misspelling;
    entry.createdAt = now.toUTC();
    return entry;
}

QJsonObject DictionaryEntry::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper());
    object.insert(QStringLiteral("term"), term);
    if (misspelling)
        object.insert(QStringLiteral("misspelling"), *misspelling);
    object.insert(QStringLiteral("createdAt"), referenceSeconds(createdAt));
    if (learnedAt)
        object.insert(QStringLiteral("learnedAt"), referenceSeconds(*learnedAt));
    if (lastUsedAt)
        object.insert(QStringLiteral("lastUsedAt"), referenceSeconds(*lastUsedAt));
    if (useCount)
        object.insert(QStringLiteral("useCount"), *useCount);
    return object;
}

std::optional<DictionaryEntry> DictionaryEntry::fromJson(const QJsonObject& object)
{
    DictionaryEntry entry;
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue term = object.value(QStringLiteral("term"));
    const QJsonValue created = object.value(QStringLiteral("createdAt"));
    if (!id.isString() || !term.isString() || !created.isDouble()
        || !std::isfinite(created.toDouble()))
        return std::nullopt;
    entry.id = QUuid::fromString(id.toString());
    if (entry.id.isNull()
        && id.toString() != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    entry.term = term.toString();
    entry.createdAt = fromReferenceSeconds(created.toDouble());

    const QJsonValue misspelling = object.value(QStringLiteral("misspelling"));
    if (misspelling.isString())
        entry.misspelling = misspelling.toString();
    else if (!misspelling.isUndefined() && !misspelling.isNull())
        return std::nullopt;

    if (optionalDate(object, QStringLiteral("learnedAt"), entry.learnedAt) == Presence::invalid
        || optionalDate(object, QStringLiteral("lastUsedAt"), entry.lastUsedAt)
            == Presence::invalid)
        return std::nullopt;

    const QJsonValue useCount = object.value(QStringLiteral("useCount"));
    if (useCount.isDouble()) {
        const double count = useCount.toDouble();
        if (!std::isfinite(count) || count != std::floor(count))
            return std::nullopt;
        entry.useCount = useCount.toInteger();
    } else if (!useCount.isUndefined() && !useCount.isNull()) {
        return std::nullopt;
    }
    return entry;
}

} // namespace lumavert
