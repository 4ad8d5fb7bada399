#include "core/cloud/TokenPair.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace lumavert {
namespace {

const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

} // namespace

QJsonObject TokenPair::toJson() const
{
    QJsonObject object { { QStringLiteral("userID"), userID }, { QStringLiteral("access"), access },
        { QStringLiteral("refresh"), refresh } };
    if (accessExpires && accessExpires->isValid())
        object.insert(QStringLiteral("accessExpires"),
            double(referenceDate().msecsTo(*accessExpires)) / 1000.0);
    if (email)
        object.insert(QStringLiteral("email"), *email);
    return object;
}

std::optional<TokenPair> TokenPair::fromJson(const QJsonObject& object)
{
    const QJsonValue userID = object.value(QStringLiteral("userID"));
    const QJsonValue access = object.value(QStringLiteral("access"));
    const QJsonValue refresh = object.value(QStringLiteral("refresh"));
    if (!userID.isString() || !access.isString() || !refresh.isString())
        return std::nullopt;
    TokenPair pair { userID.toString(), access.toString(), refresh.toString(), {}, {} };

    const QJsonValue expires = object.value(QStringLiteral("accessExpires"));
    if (expires.isDouble())
        pair.accessExpires
            = referenceDate().addMSecs(qint64(std::llround(expires.toDouble() * 1000)));
    else if (!expires.isUndefined() && !expires.isNull())
        return std::nullopt;

    const QJsonValue email = object.value(QStringLiteral("email"));
    if (email.isString())
        pair.email = email.toString();
    else if (!email.isUndefined() && !email.isNull())
        return std::nullopt;
    return pair;
}

QByteArray TokenPair::toBytes() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<TokenPair> TokenPair::fromBytes(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

} // namespace lumavert
