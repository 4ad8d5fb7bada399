#include "base/MicMode.h"

#include <QJsonDocument>

namespace lumavert {
namespace {

const QString kAutomatic = QStringLiteral("automatic");
const QString kFixed = QStringLiteral("fixed");
const QString kUid = QStringLiteral("uid");
const QString kName = QStringLiteral("name");

} // namespace

QJsonObject MicMode::toJson() const
{
    if (const Fixed* device = fixedDevice())
        return QJsonObject { { kFixed,
            QJsonObject { { kUid, device->uid }, { kName, device->name } } } };
    return QJsonObject { { kAutomatic, QJsonObject {} } };
}

std::optional<MicMode> MicMode::fromJson(const QJsonObject& object)
{
    if (object.size() != 1)
        return std::nullopt;
    const QString key = object.begin().key();
    const QJsonValue payload = object.begin().value();
    if (!payload.isObject())
        return std::nullopt;
    if (key == kAutomatic)
        return automatic();
    if (key == kFixed) {
        const QJsonObject fields = payload.toObject();
        const QJsonValue uid = fields.value(kUid);
        const QJsonValue name = fields.value(kName);
        if (!uid.isString() || !name.isString())
            return std::nullopt;
        return fixed(uid.toString(), name.toString());
    }
    return std::nullopt;
}

QByteArray MicMode::encoded() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<MicMode> MicMode::decode(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

} // namespace lumavert
