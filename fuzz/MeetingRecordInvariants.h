#pragma once

// What must hold for any bytes read from a meeting's folder as its record, a transcribed piece,
// its cuts or its captions: shared by the fuzz target and the seeded corpus test.

#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingCaptions.h"
#include "core/meetings/MeetingPiece.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace lumavert::fuzz {

inline bool finite(const std::optional<double>& value)
{
    return !value || std::isfinite(*value);
}

inline bool finite(const std::vector<Meeting::Segment>& segments)
{
    for (const Meeting::Segment& segment : segments)
        if (!finite(segment.start))
            return false;
    return true;
}

// JSON can hold no infinity, yet a number past the double range reads as one: such a record
// is not expected to come back as it was.
inline bool finite(const Meeting& meeting)
{
    if (!std::isfinite(meeting.duration) || !finite(meeting.systemOffset)
        || !finite(meeting.transcript))
        return false;
    if (meeting.topics)
        for (const Meeting::Topic& topic : *meeting.topics)
            if (!finite(topic.start))
                return false;
    return true;
}

inline QStringList meetingRecordViolations(const QByteArray& bytes)
{
    QStringList violations;
    auto check = [&](bool holds, const char* what) {
        if (!holds)
            violations.append(QString::fromLatin1(what));
    };

    if (const auto meeting = MeetingJson::fromBytes(bytes)) {
        // What the lists and pages show of any record that reads.
        check(!meeting->durationText().isEmpty(), "a duration has a text");
        check(!meeting->displayTitle().isEmpty(), "a record has a title");
        (void)meeting->kindWord();
        (void)meeting->messageText();
        (void)meeting->exportFileName();
        (void)meeting->plainNotes();
        if (finite(*meeting)) {
            const auto written = MeetingJson::toBytes(*meeting);
            check(written.has_value(), "a record that reads is written");
            if (written) {
                const auto again = MeetingJson::fromBytes(*written);
                check(again && *again == *meeting, "meeting.json round-trips");
            }
        }
    }

    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    if (const auto piece = MeetingPiece::fromJson(object)) {
        if (std::isfinite(piece->start) && std::isfinite(piece->duration)
            && finite(piece->segments)) {
            const auto written = piece->toJson();
            check(written.has_value(), "a finite piece is written");
            if (written) {
                const auto again = MeetingPiece::fromJson(*written);
                check(again && *again == *piece, "a piece round-trips");
            }
        }
    }
    if (const auto cuts = MeetingCuts::fromJson(object)) {
        const auto again = MeetingCuts::fromJson(cuts->toJson());
        check(again && *again == *cuts, "cuts.json round-trips");
        for (qsizetype i = 0; i <= qsizetype(cuts->ends.size()); ++i)
            if (const auto range = cuts->range(i))
                check(range->second >= range->first, "a piece never ends before it starts");
    }
    if (const auto captions = MeetingCaptions::fromJson(object)) {
        bool allFinite = true;
        for (const CaptionMerger::Line& line : captions->lines)
            allFinite = allFinite && std::isfinite(line.start) && std::isfinite(line.updated);
        if (allFinite) {
            const auto again = MeetingCaptions::fromJson(captions->toJson());
            check(again && *again == *captions, "captions.json round-trips");
        }
    }
    return violations;
}

} // namespace lumavert::fuzz
