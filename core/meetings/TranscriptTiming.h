#pragma once

#include "core/meetings/Meeting.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

// Usable times for a transcript whose starts may be missing or out of order: a non-decreasing
// start per segment, timed sentences, and a window in which one speaker can be heard.
namespace TranscriptTiming {

struct TimedSentence
{
    int segment = 0;
    QString text;
    double start = 0;
    double end = 0;
    bool operator==(const TimedSentence&) const = default;
};

// One start per segment, never decreasing, never below 0; a negative duration counts as 0.
std::vector<double> starts(const std::vector<Meeting::Segment>& segments, double duration);
// Each segment's span shared among its sentences by their length.
std::vector<TimedSentence> sentences(
    const std::vector<Meeting::Segment>& segments, double duration);
// Within the speaker's longest turn, past its first words and before its end; nothing when the
// speaker has no usable turn.
std::optional<std::pair<double, double>> sample(const QString& speaker,
    const std::vector<Meeting::Segment>& segments, double duration, double longest);

} // namespace TranscriptTiming
} // namespace lumavert
