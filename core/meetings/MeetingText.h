#pragma once

#include "core/meetings/Meeting.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// Pure operations on a meeting record's speaker labels and transcript lines.
namespace MeetingText {

// "Speaker", "Speaker 1", "Speaker 12" …, case-sensitive.
bool isGenericSpeaker(const QString& label);
// The generic labels of the transcript, distinct, in order of first appearance.
QStringList unnamedSpeakers(const Meeting& meeting);
// The label replaced in the transcript and the old name replaced as a whole word in the notes;
// an action item that begins "old:" is renamed once. An empty old label names the unlabelled
// transcript lines only. None when the new name is empty.
std::optional<Meeting> renameSpeaker(Meeting meeting, const QString& old, const QString& name);
// In a two-person call whose other side has a generic label, that label becomes the one name.
std::vector<Meeting::Segment> nameLoneSpeaker(
    std::vector<Meeting::Segment> segments, const QStringList& names);
// Line `index` edited, or removed when the text is empty; the notes are then out of date.
Meeting editLine(Meeting meeting, qsizetype index, const QString& text);
// "&", "<", ">" and the double quote as entities, in that order.
QString escape(const QString& text);

} // namespace MeetingText
} // namespace lumavert
