#pragma once

#include "core/base/Json.h"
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

namespace MeetingTranscript {
// "mm:ss" below an hour, "h:mm:ss" from an hour on; negative times count as 0.
QString timeLabel(double seconds);
// "[mm:ss] Speaker: text" per segment, "Speaker: text" for one without a start.
QStringList textLines(const std::vector<Meeting::Segment>& segments);
} // namespace MeetingTranscript

} // namespace lumavert
