#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace lumavert {

// The account's credentials on the edge server. Lives in memory and in the keyring only.
struct TokenPair
{
    QString userID;
    QString access;
    QString refresh;
    // Stored as the server stated it; requests never consult it (a 401 triggers the refresh).
    std::optional<QDateTime> accessExpires;
    std::optional<QString> email;

    bool operator==(const TokenPair&) const = default;

    // Dates are seconds since 2001-01-01 00:00:00 UTC, the form older stored items hold.
    QJsonObject toJson() const;
    // Nothing unless "userID", "access" and "refresh" are texts.
    static std::optional<TokenPair> fromJson(const QJsonObject& object);
    QByteArray toBytes() const;
    static std::optional<TokenPair> fromBytes(const QByteArray& bytes);
};

} // namespace lumavert
