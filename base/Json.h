#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <tl/expected.hpp>

#include <functional>
#include <optional>

namespace lumavert::Json {

struct Error
{
    QString key;
    QString message;
    bool operator==(const Error&) const = default;
    QString text() const { return key.isEmpty() ? message : key + QStringLiteral(": ") + message; }
};

template<typename T> using Result = tl::expected<T, Error>;

// Required members: absent or of another type is an error.
Result<QString> requiredString(const QJsonObject& object, const QString& key);
Result<double> requiredDouble(const QJsonObject& object, const QString& key);
Result<qint64> requiredInt(const QJsonObject& object, const QString& key);
Result<bool> requiredBool(const QJsonObject& object, const QString& key);
Result<QJsonObject> requiredObject(const QJsonObject& object, const QString& key);
Result<QJsonArray> requiredArray(const QJsonObject& object, const QString& key);
// ISO 8601 text; fractional seconds accepted.
Result<QDateTime> requiredDate(const QJsonObject& object, const QString& key);

// Optional members: absent, null or of another type gives nothing.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key);
// Only finite numbers.
std::optional<double> optionalDouble(const QJsonObject& object, const QString& key);
// Only numbers with an integral value.
std::optional<qint64> optionalInt(const QJsonObject& object, const QString& key);
std::optional<bool> optionalBool(const QJsonObject& object, const QString& key);
std::optional<QDateTime> optionalDate(const QJsonObject& object, const QString& key);
std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& key);
// Only arrays whose elements are all texts.
std::optional<QStringList> optionalStringList(const QJsonObject& object, const QString& key);

// A text member that must be one of an enumeration's raw values: absent is an error, and so is
// an unknown value.
template<typename E>
Result<E> strictEnum(const QJsonObject& object, const QString& key,
    const std::function<std::optional<E>(const QString&)>& fromRaw)
{
    auto raw = requiredString(object, key);
    if (!raw)
        return tl::make_unexpected(raw.error());
    if (auto value = fromRaw(*raw))
        return *value;
    return tl::make_unexpected(Error { key, QStringLiteral("unknown value") });
}

// An optional enumeration member: absent gives nothing, an unknown value is an error.
template<typename E>
Result<std::optional<E>> optionalStrictEnum(const QJsonObject& object, const QString& key,
    const std::function<std::optional<E>(const QString&)>& fromRaw)
{
    if (!object.contains(key) || object.value(key).isNull())
        return std::optional<E> {};
    auto value = strictEnum<E>(object, key, fromRaw);
    if (!value)
        return tl::make_unexpected(value.error());
    return std::optional<E> { *value };
}

// Writers: nothing is ever written as null. An absent optional leaves the key out; a non-finite
// number is left out too (and logged), since JSON has no way to write it.
void put(QJsonObject& object, const QString& key, const std::optional<QString>& value);
void put(QJsonObject& object, const QString& key, const std::optional<double>& value);
void put(QJsonObject& object, const QString& key, const std::optional<qint64>& value);
void put(QJsonObject& object, const QString& key, const std::optional<int>& value);
void put(QJsonObject& object, const QString& key, const std::optional<bool>& value);
void put(QJsonObject& object, const QString& key, const std::optional<QDateTime>& value);
void put(QJsonObject& object, const QString& key, const std::optional<QJsonObject>& value);
void put(QJsonObject& object, const QString& key, const std::optional<QStringList>& value);

// ISO 8601 in UTC with whole seconds: "2026-03-02T09:30:00Z".
QString isoSeconds(const QDateTime& time);
// Nothing for a time whose UTC year is outside 1–9999, which isoSeconds could not write back.
std::optional<QDateTime> parseIso(const QString& text);

} // namespace lumavert::Json
