#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace lumavert {

// The account as the edge server describes it.
struct AccountStatus
{
    QString userID;
    std::optional<QString> email;

    bool operator==(const AccountStatus&) const = default;

    // `data`: the account answer's data object. The user id comes from "user" → "hashed_id" when
    // both are there with those types, else the held pair's `userID`; the e-mail is always the
    // held pair's.
    static AccountStatus fromData(
        const QJsonObject& data, const QString& userID, const std::optional<QString>& email);
};

} // namespace lumavert
