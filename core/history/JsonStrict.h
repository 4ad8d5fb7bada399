#pragma once

#include "base/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <climits>
#include <optional>
#include <vector>

namespace lumavert::JsonStrict {

// Reads members of a stored record the way a strict decoder does: a required member must be
// there with the right type; an optional one may be absent or null, but a value of the wrong
// type fails the whole record. The first failure is kept; later reads are skipped.
class Reader
{
public:
    explicit Reader(const QJsonObject& object)
        : m_object(object)
    {
    }

    std::optional<Json::Error> error;

    void required(const QString& key, QString& out)
    {
        take(Json::requiredString(m_object, key), out);
    }
    void required(const QString& key, bool& out) { take(Json::requiredBool(m_object, key), out); }
    void required(const QString& key, double& out)
    {
        take(Json::requiredDouble(m_object, key), out);
    }
    void required(const QString& key, int& out)
    {
        if (error)
            return;
        auto value = Json::requiredInt(m_object, key);
        if (!value)
            fail(value.error());
        else if (*value < INT_MIN || *value > INT_MAX)
            fail({ key, QStringLiteral("out of range") });
        else
            out = int(*value);
    }
    void required(const QString& key, std::vector<double>& out)
    {
        if (error)
            return;
        auto array = Json::requiredArray(m_object, key);
        if (!array) {
            fail(array.error());
            return;
        }
        std::vector<double> numbers;
        for (const QJsonValue& element : *array) {
            if (!element.isDouble()) {
                fail({ key, QStringLiteral("wrong type") });
                return;
            }
            numbers.push_back(element.toDouble());
        }
        out = std::move(numbers);
    }

    template<typename T> void optional(const QString& key, std::optional<T>& out)
    {
        if (error || isAbsent(key))
            return;
        T value {};
        required(key, value);
        if (!error)
            out = std::move(value);
    }
    void optional(const QString& key, std::optional<QStringList>& out)
    {
        if (error || isAbsent(key))
            return;
        if (auto list = Json::optionalStringList(m_object, key))
            out = *list;
        else
            fail({ key, QStringLiteral("wrong type") });
    }

    bool isAbsent(const QString& key) const
    {
        const QJsonValue value = m_object.value(key);
        return value.isUndefined() || value.isNull();
    }
    void fail(const Json::Error& e)
    {
        if (!error)
            error = e;
    }

private:
    template<typename T> void take(const Json::Result<T>& value, T& out)
    {
        if (error)
            return;
        if (value)
            out = *value;
        else
            fail(value.error());
    }

    const QJsonObject m_object; // implicitly shared: a copy is cheap
};

} // namespace lumavert::JsonStrict
