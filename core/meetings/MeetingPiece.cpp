#include "core/meetings/MeetingPiece.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <functional>

namespace lumavert {
namespace {

// Lower case, letters, digits and single spaces only, trimmed.
QString normalizedText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toLower().toUcs4()) {
        if (c == U' ') {
            if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
                out += QLatin1Char(' ');
        } else if (QChar::isLetter(c) || QChar::isDigit(c)) {
            out += QString::fromUcs4(&c, 1);
        }
    }
    if (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

// The model sometimes writes 1:07 as 107 or as 1.07; in a piece over a minute long, starts that
// can only be read that way are read that way.
void repairClockStarts(std::vector<Meeting::Segment>& segments, double duration)
{
    std::vector<double> starts;
    for (const auto& segment : segments) {
        if (segment.start)
            starts.push_back(*segment.start);
    }
    if (!(duration > 60) || starts.empty())
        return;
    const auto all
        = [&starts](auto rule) { return std::all_of(starts.begin(), starts.end(), rule); };
    const double highest = *std::max_element(starts.begin(), starts.end());
    std::function<double(double)> read;
    if (highest > duration + 1 && all([](double s) { return std::fmod(s, 100) < 60; })) {
        read = [](double s) { return (s - std::fmod(s, 100)) / 100 * 60 + std::fmod(s, 100); };
    } else if (starts.size() >= 4 && highest < 10 && highest * 60 < 1.5 * duration
        && all([](double s) { return (s - std::floor(s)) * 100 < 60; })) {
        read = [](double s) { return std::floor(s) * 60 + (s - std::floor(s)) * 100; };
    } else {
        return;
    }
    for (auto& segment : segments) {
        if (segment.start)
            segment.start = read(*segment.start);
    }
}

} // namespace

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

bool ChunkPolicy::shouldCut(double elapsed, double quiet) const
{
    if (elapsed >= maximum)
        return true;
    if (elapsed >= minimum + 0.7 * (maximum - minimum) && quiet >= 0.3)
        return true;
    return elapsed >= minimum && quiet >= pause;
}

std::vector<Meeting::Segment> MeetingPiece::droppingRepeatedFirstLine(
    std::vector<Meeting::Segment> segments, const std::optional<Meeting::Segment>& previous)
{
    if (!previous || segments.empty())
        return segments;
    const QString first = normalizedText(segments.front().text);
    if (first.isEmpty())
        return segments;
    const QString before = normalizedText(previous->text);
    const bool repeated
        = first == before || (QStringView(first).toUcs4().size() >= 12 && before.endsWith(first));
    if (repeated)
        segments.erase(segments.begin());
    return segments;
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

QStringList MeetingTranscript::speakers(const std::vector<Meeting::Segment>& segments)
{
    QStringList labels;
    for (const auto& segment : segments) {
        if (!labels.contains(segment.speaker))
            labels.append(segment.speaker);
    }
    return labels;
}

std::vector<Meeting::Segment> MeetingTranscript::segments(std::vector<MeetingPiece> pieces)
{
    std::stable_sort(pieces.begin(), pieces.end(),
        [](const MeetingPiece& a, const MeetingPiece& b) { return a.index < b.index; });
    std::vector<Meeting::Segment> out;
    for (MeetingPiece& piece : pieces) {
        repairClockStarts(piece.segments, piece.duration);
        const double length = std::max(piece.duration, 0.0);
        for (Meeting::Segment& segment : piece.segments) {
            // A start that is not a number reads as none.
            const double within = segment.start && std::isfinite(*segment.start)
                ? std::min(std::max(*segment.start, 0.0), length)
                : 0.0;
            segment.start = piece.start + within;
            out.push_back(std::move(segment));
        }
    }
    return out;
}

std::vector<Meeting::Segment> MeetingTranscript::assemble(
    std::vector<MeetingPiece> pieces, const std::vector<CaptionMerger::Line>& captions)
{
    struct Run
    {
        double start = 0;
        double end = 0;
        double cutOff = 0;
        std::vector<MeetingPiece> pieces;
    };
    std::stable_sort(pieces.begin(), pieces.end(),
        [](const MeetingPiece& a, const MeetingPiece& b) { return a.start < b.start; });
    std::vector<Run> runs;
    for (MeetingPiece& piece : pieces) {
        const double end = piece.start + piece.duration;
        if (!runs.empty() && piece.start <= runs.back().end + 1) {
            runs.back().end = std::max(runs.back().end, end);
        } else {
            runs.push_back({ piece.start, end, end, {} });
        }
        runs.back().pieces.push_back(std::move(piece));
    }
    // A line still being spoken when its run ended is taken from the captions from its start on.
    for (Run& run : runs) {
        run.cutOff = run.end;
        for (const auto& line : captions) {
            if (line.start >= run.start && line.start < run.end && line.updated > run.end + 3)
                run.cutOff = std::min(run.cutOff, line.start);
        }
    }
    std::vector<Meeting::Segment> out;
    for (Run& run : runs) {
        for (Meeting::Segment& segment : segments(std::move(run.pieces))) {
            if (*segment.start < run.cutOff)
                out.push_back(std::move(segment));
        }
    }
    for (const auto& line : captions) {
        const bool covered = std::any_of(runs.begin(), runs.end(),
            [&line](const Run& run) { return run.start <= line.start && line.start < run.cutOff; });
        if (!covered)
            out.push_back({ line.speaker, line.text, line.start });
    }
    std::stable_sort(
        out.begin(), out.end(), [](const auto& a, const auto& b) { return *a.start < *b.start; });
    return out;
}

} // namespace lumavert
