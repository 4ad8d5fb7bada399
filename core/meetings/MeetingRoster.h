#pragma once

#include "base/Json.h"
#include "core/meetings/Meeting.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

// Who was in a call and who spoke when, "roster.json" in the meeting's folder.
struct MeetingRoster
{
    struct Change
    {
        double at = 0;
        QStringList speaking;
        bool operator==(const Change&) const = default;
    };

    QString app;
    QStringList people;
    std::optional<QString> me;
    std::vector<Change> changes;
    bool operator==(const MeetingRoster&) const = default;

    struct Span
    {
        QString name;
        double start = 0;
        double end = 0;
        bool operator==(const Span&) const = default;
    };

    static constexpr int maxPeople = 30;

    bool isEmpty() const { return people.isEmpty(); }
    // Records new people (at most 30) and, when the set shown speaking changed, a change.
    void update(const QStringList& shown, const QStringList& speaking, double at);
    // One line, control and format characters as spaces, runs of space collapsed, at most 60
    // characters; none when nothing is left.
    static std::optional<QString> cleanName(const QString& raw);
    // Speaking runs, each from a second before it was first shown, sorted by start.
    std::vector<Span> spans(double end) const;
    // "00:01–00:09 Ann" lines within the window, times relative to its start; `me` as "You".
    QString speakingTimeline(double windowStart, double windowEnd) const;

    // Each generic label ("Speaker", "Speaker 2") named after the participant whose speaking
    // clearly overlaps its lines, and the own name as "You"; `end` closes open speaking runs.
    std::vector<Meeting::Segment> nameSpeakers(
        std::vector<Meeting::Segment> segments, double end) const;

    // The person's own name, or its first word when no one else shares that word, becomes "You"
    // (ignoring case and diacritics); every other speaker stays as it was.
    static std::vector<Meeting::Segment> relabelSelf(std::vector<Meeting::Segment> segments,
        const QStringList& people, const std::optional<QString>& ownName);
    std::vector<Meeting::Segment> relabelSelf(std::vector<Meeting::Segment> segments) const
    {
        return relabelSelf(std::move(segments), people, me);
    }

    QJsonObject toJson() const;
    static Json::Result<MeetingRoster> fromJson(const QJsonObject& object);
};

} // namespace lumavert
