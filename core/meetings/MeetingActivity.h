#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingCapture.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

// Who talked when in a stretch of a recording, from the loudness of the microphone and
// call-audio tracks. Times are seconds from the first sample measured.
struct MeetingActivity
{
    enum class Who { you, others, both };
    static std::optional<Who> whoFromRaw(const QString& raw);
    static QString rawValue(Who who);

    struct Span
    {
        double start = 0;
        double end = 0;
        Who who = Who::you;
        bool operator==(const Span&) const = default;
    };

    std::vector<Span> spans;
    bool operator==(const MeetingActivity&) const = default;

    static constexpr int window = 4000;

    // None when either track is shorter than one window.
    static std::optional<MeetingActivity> measure(
        const std::vector<float>& microphone, const std::vector<float>& call);
    // Reads the range from "mic.raw" and "system.raw" of the meeting folder.
    static std::optional<MeetingActivity> forRange(
        const QString& folder, qint64 firstSample, qint64 endSample);

    QString timelineText() const;
    bool hasCallAudio() const;
    // Microphone and call seconds within [from, to].
    std::pair<double, double> seconds(double from, double to) const;
    // The segments placed where somebody talked; those without a start stay.
    std::vector<Meeting::Segment> dropSilentSegments(
        const std::vector<Meeting::Segment>& segments, double duration) const;
    // The same segments with "You" and the other labels set from the track that carried them.
    std::vector<Meeting::Segment> relabelByTrack(const std::vector<Meeting::Segment>& segments,
        const QStringList& knownLabels, std::optional<double> duration = std::nullopt) const;
};

} // namespace lumavert
