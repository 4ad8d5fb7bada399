#include "core/cloud/AccountStatus.h"

namespace lumavert {

AccountStatus AccountStatus::fromData(
    const QJsonObject& data, const QString& userID, const std::optional<QString>& email)
{
    AccountStatus status { userID, email };
    const QJsonValue user = data.value(QStringLiteral("user"));
    if (user.isObject()) {
        const QJsonValue hashed = user.toObject().value(QStringLiteral("hashed_id"));
        if (hashed.isString())
            status.userID = hashed.toString();
    }
    return status;
}

} // namespace lumavert
