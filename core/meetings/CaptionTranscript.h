#pragma once

#include "core/meetings/CaptionMerger.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingActivity.h"

#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

// Whether a call's captions cover a piece of the recording well enough to stand in for its
// transcription, and the piece's transcript from them when they do.
namespace CaptionTranscript {

// Captions count as covering speech from 2 s before a line began to 1 s after its last change.
constexpr double coverBefore = 2;
constexpr double coverAfter = 1;
constexpr double minimumCover = 0.85;
constexpr double minimumWordsPerMinute = 40;
// Below this much speech a piece is empty.
constexpr double minimumSpeech = 1;

// None: transcribe the piece from its audio. Empty: the piece holds neither speech nor captions.
// Otherwise the piece's segments, starts in seconds from the piece's start. `start` and
// `duration` place the piece on the recording clock of the lines; the activity is the piece's.
std::optional<std::vector<Meeting::Segment>> segments(const std::vector<CaptionMerger::Line>& lines,
    const std::optional<MeetingActivity>& activity, const std::optional<QString>& selfName,
    double start, double duration);

// Seconds between `from` and `to` inside at least one of the intervals.
double coveredSeconds(std::vector<std::pair<double, double>> intervals, double from, double to);

} // namespace CaptionTranscript
} // namespace lumavert
