#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingActivity.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// What one piece of a recording is sent with: its prompt and response schema, and the reading
// of the model's answer into segments (starts in seconds from the piece's start).
namespace PieceRequest {

struct Inputs
{
    bool includesCallAudio = false;
    // Labels used earlier in the meeting.
    QStringList speakers;
    // The lines just before the piece.
    std::vector<Meeting::Segment> lastLines;
    QStringList attendees;
    QStringList vocabulary;
    // Who talked when during the piece.
    std::optional<MeetingActivity> callActivity;
    QString speakingTimeline;
    QStringList people;
    std::optional<QString> ownName;
    bool importedWithoutCallAudio = false;
};

inline constexpr int maxLastLines = 4;
inline constexpr int maxPeople = 30;
inline constexpr int maxAttendees = 20;
inline constexpr int maxTerms = 100;
inline constexpr int maxTermLength = 60;

QString prompt(const Inputs& inputs);
// Built afresh on each call.
QJsonObject schema();
// None unless the answer is a JSON object with a "segments" array of objects.
std::optional<std::vector<Meeting::Segment>> parseAnswer(const QString& answer);

// A vocabulary term as a prompt lists it: line breaks as spaces, at most 60 characters.
QString promptTerm(const QString& term);

} // namespace PieceRequest

// The readers of model answers that the piece and the notes answers share.
namespace MeetingTranscript {
// The answer's JSON object, also inside a fenced code block.
std::optional<QJsonObject> jsonObject(const QString& text);
// An array of texts, each trimmed, empty ones dropped; anything else gives an empty list.
QStringList stringList(const QJsonValue& value);
// A number, or "ss", "mm:ss", "h:mm:ss" as text.
std::optional<double> seconds(const QJsonValue& value);
std::optional<Meeting::Segment> segment(const QJsonObject& object);
} // namespace MeetingTranscript

} // namespace lumavert
