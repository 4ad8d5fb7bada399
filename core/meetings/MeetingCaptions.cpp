#include "core/meetings/MeetingCaptions.h"

#include <QJsonArray>

namespace lumavert {

QJsonObject MeetingCaptions::toJson() const
{
    QJsonArray array;
    for (const CaptionMerger::Line& line : lines)
        array.append(line.toJson());
    return { { QStringLiteral("app"), app }, { QStringLiteral("lines"), array } };
}

Json::Result<MeetingCaptions> MeetingCaptions::fromJson(const QJsonObject& object)
{
    auto app = Json::requiredString(object, QStringLiteral("app"));
    if (!app)
        return tl::make_unexpected(app.error());
    auto array = Json::requiredArray(object, QStringLiteral("lines"));
    if (!array)
        return tl::make_unexpected(array.error());
    MeetingCaptions captions { *app, {} };
    for (const QJsonValue& value : *array) {
        if (!value.isObject())
            return tl::make_unexpected(
                Json::Error { QStringLiteral("lines"), QStringLiteral("not an object") });
        auto line = CaptionMerger::Line::fromJson(value.toObject());
        if (!line)
            return tl::make_unexpected(line.error());
        captions.lines.push_back(*line);
    }
    return captions;
}

} // namespace lumavert
