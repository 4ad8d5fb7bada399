#include "core/meetings/CaptionTranscript.h"
#include "base/Text.h"

#include <algorithm>
#include <limits>

namespace lumavert::CaptionTranscript {
namespace {

using Interval = std::pair<double, double>;
using Who = MeetingActivity::Who;

// The total, each span taken alone over the window, of the spans of the given kinds.
double overlap(
    const MeetingActivity& activity, std::initializer_list<Who> kinds, double from, double to)
{
    double total = 0;
    for (const auto& span : activity.spans) {
        if (std::find(kinds.begin(), kinds.end(), span.who) != kinds.end())
            total += coveredSeconds({ { span.start, span.end } }, from, to);
    }
    return total;
}

} // namespace

double coveredSeconds(std::vector<Interval> intervals, double from, double to)
{
    std::vector<Interval> clipped;
    for (auto [start, end] : intervals) {
        start = std::max(start, from);
        end = std::min(end, to);
        if (end > start)
            clipped.emplace_back(start, end);
    }
    std::sort(clipped.begin(), clipped.end());
    double reach = -std::numeric_limits<double>::infinity();
    double total = 0;
    for (const auto& [start, end] : clipped) {
        const double begin = std::max(start, reach);
        if (end > begin)
            total += end - begin;
        reach = std::max(reach, end);
    }
    return total;
}

std::optional<std::vector<Meeting::Segment>> segments(const std::vector<CaptionMerger::Line>& lines,
    const std::optional<MeetingActivity>& activity, const std::optional<QString>& selfName,
    double start, double duration)
{
    if (!activity)
        return std::nullopt;
    double speech = 0;
    for (const auto& span : activity->spans)
        speech += span.end - span.start;

    const double end = start + duration;
    std::vector<CaptionMerger::Line> pieceLines;
    for (const auto& line : lines) {
        if (start <= line.start && line.start < end)
            pieceLines.push_back(line);
    }
    if (!(speech >= minimumSpeech)) {
        if (pieceLines.empty())
            return std::vector<Meeting::Segment> {};
        return std::nullopt;
    }

    // Every line of the meeting may cover the piece, also one that began before it.
    std::vector<Interval> cover;
    for (const auto& line : lines) {
        const Interval widened { line.start - coverBefore - start,
            line.updated + coverAfter - start };
        if (widened.second > 0 && widened.first < duration)
            cover.push_back(widened);
    }
    double covered = 0;
    for (const auto& span : activity->spans)
        covered += coveredSeconds(cover, span.start, span.end);
    if (!(covered / speech >= minimumCover))
        return std::nullopt;

    qint64 words = 0;
    for (const auto& line : pieceLines)
        words += Text::whitespaceWordCount(line.text);
    if (!(double(words) / (speech / 60) >= minimumWordsPerMinute))
        return std::nullopt;

    const QString you = QStringLiteral("You");
    const std::optional<QString> foldedSelf
        = selfName ? std::optional(Text::foldCaseAndDiacritics(*selfName)) : std::nullopt;
    std::vector<Meeting::Segment> result;
    for (const auto& segment : CaptionMerger::segments(pieceLines)) {
        const double at = segment.start.value_or(start) - start;
        QString speaker = segment.speaker;
        const bool candidate = speaker != you
            && ((foldedSelf && Text::foldCaseAndDiacritics(speaker) == *foldedSelf)
                || std::any_of(pieceLines.cbegin(), pieceLines.cend(), [&](const auto& line) {
                       return line.speaker == segment.speaker && line.isSelf == true;
                   }));
        if (candidate) {
            // When it was likely spoken: from 2 s before the caption, 15 characters a second.
            const double from = at - 2;
            const double length = std::max(4.0, double(Text::graphemeCount(segment.text)) / 15.0);
            const double mine = overlap(*activity, { Who::you, Who::both }, from, from + length);
            const double theirs = overlap(*activity, { Who::others }, from, from + length);
            if (mine > 0.5 && mine >= theirs)
                speaker = you;
        }
        result.push_back(Meeting::Segment { speaker, segment.text, std::max(at, 0.0) });
    }
    return result;
}

} // namespace lumavert::CaptionTranscript
