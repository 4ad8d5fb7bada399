#include "core/meetings/MeetingPiece.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace lumavert {

Json::Result<QJsonObject> MeetingPiece::toJson() const
{
    if (!std::isfinite(start) || !std::isfinite(duration))
        return tl::make_unexpected(
            Json::Error { QStringLiteral("piece"), QStringLiteral("not a finite number") });
    QJsonArray array;
    for (const Meeting::Segment& segment : segments)
        array.append(MeetingJson::encodeSegment(segment));
    QJsonObject object { { QStringLiteral("index"), index }, { QStringLiteral("start"), start },
        { QStringLiteral("duration"), duration }, { QStringLiteral("segments"), array } };
    if (fromCaptions)
        object.insert(QStringLiteral("fromCaptions"), *fromCaptions);
    return object;
}

Json::Result<MeetingPiece> MeetingPiece::fromJson(const QJsonObject& object)
{
    MeetingPiece piece;
    auto index = Json::requiredInt(object, QStringLiteral("index"));
    auto start = Json::requiredDouble(object, QStringLiteral("start"));
    auto duration = Json::requiredDouble(object, QStringLiteral("duration"));
    auto segments = Json::requiredArray(object, QStringLiteral("segments"));
    if (!index)
        return tl::make_unexpected(index.error());
    if (!start)
        return tl::make_unexpected(start.error());
    if (!duration)
        return tl::make_unexpected(duration.error());
    if (!segments)
        return tl::make_unexpected(segments.error());
    piece.index = *index;
    piece.start = *start;
    piece.duration = *duration;
    for (const QJsonValue& value : *segments) {
        auto segment = MeetingJson::decodeSegment(value);
        if (!segment)
            return tl::make_unexpected(segment.error());
        piece.segments.push_back(*segment);
    }
    const QJsonValue captions = object.value(QStringLiteral("fromCaptions"));
    if (captions.isBool())
        piece.fromCaptions = captions.toBool();
    else if (!captions.isUndefined() && !captions.isNull())
        return tl::make_unexpected(
            Json::Error { QStringLiteral("fromCaptions"), QStringLiteral("wrong type") });
    return piece;
}

std::optional<qsizetype> MeetingCuts::add(qint64 end)
{
    if (end - lastEnd() < minimumGap)
        return std::nullopt;
    ends.push_back(end);
    return qsizetype(ends.size()) - 1;
}

std::optional<std::pair<qint64, qint64>> MeetingCuts::range(qsizetype index) const
{
    if (index < 0 || index >= qsizetype(ends.size()))
        return std::nullopt;
    const qint64 start = index == 0 ? 0 : ends[std::size_t(index - 1)];
    return std::pair { start, std::max(start, ends[std::size_t(index)]) };
}

QJsonObject MeetingCuts::toJson() const
{
    QJsonArray array;
    for (qint64 end : ends)
        array.append(end);
    return { { QStringLiteral("ends"), array } };
}

Json::Result<MeetingCuts> MeetingCuts::fromJson(const QJsonObject& object)
{
    auto array = Json::requiredArray(object, QStringLiteral("ends"));
    if (!array)
        return tl::make_unexpected(array.error());
    MeetingCuts cuts;
    for (const QJsonValue& value : *array) {
        const double number = value.toDouble(std::nan(""));
        if (!value.isDouble() || !std::isfinite(number) || std::trunc(number) != number)
            return tl::make_unexpected(
                Json::Error { QStringLiteral("ends"), QStringLiteral("not an integer") });
        cuts.ends.push_back(value.toInteger());
    }
    return cuts;
}

std::vector<float> MeetingWaveform::bars(const std::vector<float>& levels, int count)
{
    if (count <= 0 || levels.empty())
        return {};
    const qint64 total = qint64(levels.size());
    const qint64 n = std::min<qint64>(count, total);
    std::vector<float> out(std::size_t(n), 0.0f);
    for (qint64 i = 0; i < total; ++i) {
        const qint64 bar = std::min(i * n / total, n - 1);
        const float level = levels[std::size_t(i)];
        const float value = std::isfinite(level) && level > 0 ? level : 0.0f;
        out[std::size_t(bar)] = std::max(out[std::size_t(bar)], value);
    }
    const float peak = *std::max_element(out.begin(), out.end());
    if (peak > 0) {
        for (float& bar : out)
            bar = std::pow(bar / peak, 0.85f);
    }
    return out;
}

QString MeetingTranscript::timeLabel(double seconds)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    if (whole < 3600)
        return QString::asprintf("%02lld:%02lld", whole / 60, whole % 60);
    return QString::asprintf("%lld:%02lld:%02lld", whole / 3600, (whole / 60) % 60, whole % 60);
}

QStringList MeetingTranscript::textLines(const std::vector<Meeting::Segment>& segments)
{
    QStringList lines;
    lines.reserve(qsizetype(segments.size()));
    for (const auto& segment : segments) {
        QString line;
        if (segment.start)
            line = QLatin1Char('[') + timeLabel(*segment.start) + QStringLiteral("] ");
        lines.append(line + segment.speaker + QStringLiteral(": ") + segment.text);
    }
    return lines;
}

} // namespace lumavert
