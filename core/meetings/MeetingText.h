#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/MyNotes.h"

#include <QDateTime>
#include <QLocale>

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

namespace MeetingNotes {
struct Result;
}

// Pure operations on a meeting record's speaker labels and transcript lines.
namespace MeetingText {

// "Speaker", "Speaker 1", "Speaker 12" …, case-sensitive: `SpeakerMatch::isGeneric`, the one
// rule for the labels a model's answer gives.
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

// The record with a notes answer's summary, key points, action items, decisions, open questions
// and topics (not its title or transcript).
Meeting applyNotes(Meeting meeting, const MeetingNotes::Result& notes);

// Every date of a meeting is shown in one style: the locale's long date without its weekday,
// then its short time without seconds. The C locale, which has no language, reads as US English.
QLocale shownLocale(const QLocale& locale = QLocale());
// The date part of that style for `locale` as shownLocale gives it ("MMMM d, yyyy").
QString dateFormat(const QLocale& locale);
// A moment in that style, in local time, in the current locale: "December 29, 2026 3:30 PM".
QString dateText(const QDateTime& startedAt);
// The notes as an HTML fragment, every text from the record or the notes escaped; for the HTML
// flavour of copied notes and for printing.
QString html(const Meeting& meeting, const MyNotes& notes, bool includeTranscript);
// "<ul>" of "<li>" items, each led by a ballot box with `checkboxes`.
QString htmlList(const QStringList& items, bool checkboxes);
// A transcript line with the part before its first ": " in bold.
QString htmlTranscriptLine(const QString& line);
// The notes as plain text: title, date, summary and the bulleted sections; no escaping.
QString plainText(const Meeting& meeting, const MyNotes& notes);
// The text export: the plain text, then the topics and the transcript; ends in a line break.
QString fullText(const Meeting& meeting, const MyNotes& notes);

} // namespace MeetingText
} // namespace lumavert
