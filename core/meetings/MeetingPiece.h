#pragma once

#include "base/Json.h"
#include "core/meetings/CaptionMerger.h"
#include "core/meetings/Meeting.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

// Where a recording is cut into pieces for transcription.
struct ChunkPolicy
{
    double minimum = 0;
    double maximum = 0;
    double pause = 0;
    float quietLevel = 0;
    double onDemandMinimum = 0;
    bool operator==(const ChunkPolicy&) const = default;

    // The import queue's policy for imported recordings.
    static ChunkPolicy imported() { return { 150, 420, 0.7, 0.04f, 15 }; }
    // Always cut at 2.8 times the minimum, after 0.7 s of quiet, quiet below 0.04, on demand
    // after 15 s.
    static ChunkPolicy withMinimum(double minimum)
    {
        return { minimum, 2.8 * minimum, 0.7, 0.04f, 15 };
    }

    // Whether a piece that has lasted `elapsed` seconds, the last `quiet` of them quiet, ends
    // here: always at the maximum, after 0.3 s of quiet from 70 % of the way between minimum and
    // maximum, after the pause from the minimum on.
    bool shouldCut(double elapsed, double quiet) const;
    bool canCutOnDemand(double elapsed) const { return elapsed >= onDemandMinimum; }
};

// One transcribed piece, "piece-<index>.json"; segment starts count from the piece's start.
struct MeetingPiece
{
    qint64 index = 0;
    double start = 0;
    double duration = 0;
    std::vector<Meeting::Segment> segments;
    std::optional<bool> fromCaptions;
    bool operator==(const MeetingPiece&) const = default;

    // Fails on a non-finite start or duration, which JSON cannot hold.
    Json::Result<QJsonObject> toJson() const;
    static Json::Result<MeetingPiece> fromJson(const QJsonObject& object);

    // Without the first segment when it repeats the previous piece's last line: the same text
    // once normalised, or (from 12 characters) the end of it. Only the first is ever dropped.
    static std::vector<Meeting::Segment> droppingRepeatedFirstLine(
        std::vector<Meeting::Segment> segments, const std::optional<Meeting::Segment>& previous);
};

// The sample positions (16 kHz) at which the pieces of a recording end, "cuts.json".
struct MeetingCuts
{
    static constexpr qint64 minimumGap = 16000;

    std::vector<qint64> ends;
    bool operator==(const MeetingCuts&) const = default;

    // Appends `end` when it lies at least a second after the last end (or the start) and gives
    // its index; otherwise leaves the list alone.
    std::optional<qsizetype> add(qint64 end);
    qint64 lastEnd() const { return ends.empty() ? 0 : ends.back(); }
    // [start, end) of piece `index`; the end is never before the start.
    std::optional<std::pair<qint64, qint64>> range(qsizetype index) const;

    QJsonObject toJson() const;
    static Json::Result<MeetingCuts> fromJson(const QJsonObject& object);
};

namespace MeetingWaveform {
// At most `count` bars, each the loudest level it pools, scaled to the loudest bar and raised to
// the power 0.85; non-finite and negative levels count as 0.
std::vector<float> bars(const std::vector<float>& levels, int count);
} // namespace MeetingWaveform

// The transcript of a meeting from its pieces; every start it gives counts from the meeting's
// start.
namespace MeetingTranscript {
// "mm:ss" below an hour, "h:mm:ss" from an hour on; negative times count as 0.
QString timeLabel(double seconds);
// "[mm:ss] Speaker: text" per segment, "Speaker: text" for one without a start.
QStringList textLines(const std::vector<Meeting::Segment>& segments);
// Distinct labels in order of first appearance, compared as whole strings.
QStringList speakers(const std::vector<Meeting::Segment>& segments);
// The pieces in index order on the meeting clock: clock-style starts the model wrote (107 for
// 1:07) repaired, starts held within the piece, a segment without one at the piece's start.
std::vector<Meeting::Segment> segments(std::vector<MeetingPiece> pieces);
// The stored pieces, in runs of touching pieces, joined with the live caption lines of the call,
// sorted by start. A caption line still changing 3 s after its run ended replaces the run's
// segments from its start on; lines no run covers are kept as they are.
std::vector<Meeting::Segment> assemble(
    std::vector<MeetingPiece> pieces, const std::vector<CaptionMerger::Line>& captions);
} // namespace MeetingTranscript

} // namespace lumavert
