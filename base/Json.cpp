#include "base/Json.h"

#include "base/Log.h"

#include <cmath>

namespace lumavert::Json {
namespace {

Error missing(const QString& key)
{
    return { key, QStringLiteral("missing") };
}

Error wrongType(const QString& key)
{
    return { key, QStringLiteral("wrong type") };
}

bool isIntegral(double v)
{
    return std::isfinite(v) && std::trunc(v) == v && std::fabs(v) <= 9007199254740992.0;
}

} // namespace

Result<QString> requiredString(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return tl::make_unexpected(missing(key));
    if (!v.isString())
        return tl::make_unexpected(wrongType(key));
    return v.toString();
}

Result<double> requiredDouble(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return tl::make_unexpected(missing(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return tl::make_unexpected(wrongType(key));
    return v.toDouble();
}

Result<qint64> requiredInt(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return tl::make_unexpected(missing(key));
    if (!v.isDouble() || !isIntegral(v.toDouble()))
        return tl::make_unexpected(wrongType(key));
    return v.toInteger();
}

Result<bool> requiredBool(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return tl::make_unexpected(missing(key));
    if (!v.isBool())
        return tl::make_unexpected(wrongType(key));
    return v.toBool();
}

Result<QJsonObject> requiredObject(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return tl::make_unexpected(missing(key));
    if (!v.isObject())
        return tl::make_unexpected(wrongType(key));
    return v.toObject();
}

Result<QJsonArray> requiredArray(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return tl::make_unexpected(missing(key));
    if (!v.isArray())
        return tl::make_unexpected(wrongType(key));
    return v.toArray();
}

Result<QDateTime> requiredDate(const QJsonObject& object, const QString& key)
{
    auto text = requiredString(object, key);
    if (!text)
        return tl::make_unexpected(text.error());
    if (auto date = parseIso(*text))
        return *date;
    return tl::make_unexpected(Error { key, QStringLiteral("not a date") });
}

std::optional<QString> optionalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

std::optional<double> optionalDouble(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}

std::optional<qint64> optionalInt(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble() || !isIntegral(v.toDouble()))
        return std::nullopt;
    return v.toInteger();
}

std::optional<bool> optionalBool(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

std::optional<QDateTime> optionalDate(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    return v.isString() ? parseIso(v.toString()) : std::nullopt;
}

std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    return v.isObject() ? std::optional(v.toObject()) : std::nullopt;
}

std::optional<QStringList> optionalStringList(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& element : v.toArray()) {
        if (!element.isString())
            return std::nullopt;
        out << element.toString();
    }
    return out;
}

void put(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
}

void put(QJsonObject& object, const QString& key, const std::optional<double>& value)
{
    if (!value)
        return;
    if (!std::isfinite(*value)) {
        qCWarning(Log::history()) << "leaving out non-finite number for" << key;
        return;
    }
    object.insert(key, *value);
}

void put(QJsonObject& object, const QString& key, const std::optional<qint64>& value)
{
    if (value)
        object.insert(key, *value);
}

void put(QJsonObject& object, const QString& key, const std::optional<int>& value)
{
    if (value)
        object.insert(key, *value);
}

void put(QJsonObject& object, const QString& key, const std::optional<bool>& value)
{
    if (value)
        object.insert(key, *value);
}

void put(QJsonObject& object, const QString& key, const std::optional<QDateTime>& value)
{
    if (value && value->isValid())
        object.insert(key, isoSeconds(*value));
}

void put(QJsonObject& object, const QString& key, const std::optional<QJsonObject>& value)
{
    if (value)
        object.insert(key, *value);
}

void put(QJsonObject& object, const QString& key, const std::optional<QStringList>& value)
{
    if (value)
        object.insert(key, QJsonArray::fromStringList(*value));
}

QString isoSeconds(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

std::optional<QDateTime> parseIso(const QString& text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // Only what isoSeconds can write back: an offset can carry a date past the four-digit years.
    parsed = parsed.toUTC();
    if (parsed.date().year() < 1 || parsed.date().year() > 9999)
        return std::nullopt;
    return parsed;
}

} // namespace lumavert::Json
