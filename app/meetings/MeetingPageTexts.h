#pragma once

#include "app/meetings/ImportQueue.h"
#include "core/meetings/Meeting.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// The words and small decisions of the Meetings page: status lines, row and detail texts, the
// owner of a next step, the transcript's search and jumps, the More menu.
namespace MeetingPageTexts {

// The one-line progress of a record the import queue works on.
QString progressText(const Meeting& meeting, const std::optional<ImportQueue::Stage>& stage);
// The progress card's line while a meeting's notes are written.
QString statusLine(const std::optional<ImportQueue::Stage>& finishing);
// "m:ss" below an hour, "h:mm:ss" from it; negative and non-finite seconds read 0:00.
QString clockText(double seconds);
// A transcript line's start: whole minutes (not capped at 60) and seconds.
QString lineTime(double seconds);

// The row: date, length when known, and the snippet, the summary or the source's name.
QString rowSubtitle(
    const Meeting& meeting, const std::optional<QString>& snippet, const QLocale& locale);
// The same in steps, for a list of many rows: the locale's formats worked out once, then each
// row's date and length, then its whole line from them.
// Many rows share a day, and times to the minute: each is written once.
class RowDates
{
public:
    explicit RowDates(const QLocale& locale);
    const QLocale& locale() const { return m_locale; }
    QString date(const QDate& date);
    QString time(const QTime& time);

private:
    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    // Seconds and their fractions in the format: each time is written on its own.
    bool m_exact = true;
    QHash<QDate, QString> m_dates;
    QHash<int, QString> m_times;
};
QString rowSubtitleLead(const Meeting& meeting, RowDates& dates);
QString rowSubtitle(
    const QString& lead, const Meeting& meeting, const std::optional<QString>& snippet);
// The detail header's line: the full date and time, the length, " · from " the source.
QString metaLine(const Meeting& meeting, const QLocale& locale);

// Up to two pieces of an entry split at its first ":" after any leading ones, each trimmed of
// spaces and tabs; empty pieces dropped.
QStringList ownerSplit(const QString& entry);
struct OwnedTask
{
    QString owner;
    QString task;
    bool operator==(const OwnedTask&) const = default;
};
// A next step's owner chip (under 31 characters) and task; no owner: the entry untouched.
OwnedTask ownerAndTask(const QString& entry);
// "Copied", "Copy my task" or "Copy my N tasks".
QString copyTasksTitle(qsizetype count, bool copied);

// The index of the line a cited time shows: the last line, in transcript order, that started
// less than a second after it, else the first timed line; none without timed lines.
std::optional<qsizetype> jumpPick(const std::vector<Meeting::Segment>& transcript, double time);
// The indexes of the lines whose text or speaker holds the search (trimmed of spaces and tabs),
// ignoring case; every line for an empty search.
std::vector<qsizetype> matchingLines(
    const std::vector<Meeting::Segment>& transcript, const QString& search);
// Every line as "speaker: text", one per line, no times.
QString transcriptCopy(const Meeting& meeting);

// Two or more distinct speaker labels.
bool hasSpeakers(const Meeting& meeting);
// The speakers line: the labels joined with commas.
QString speakersLine(const Meeting& meeting);

// The banner over the notes: none when the notes are current and nothing is busy.
std::optional<QString> bannerText(const Meeting& meeting, bool rewriting, bool reviewing);

struct MenuItem
{
    // "separator" for a line between groups.
    QString action;
    QString title;
    bool destructive = false;
    bool operator==(const MenuItem&) const = default;
};
// What the More menu holds for a record; `audioCopy`: the app's "audio.m4a" exists,
// `originalShown`: the user's own file can be shown, `keptAudio`: audio files remain.
std::vector<MenuItem> moreMenu(
    const Meeting& meeting, bool audioCopy, bool originalShown, bool keptAudio);
// The delete dialog's button and message.
QString deleteButton(const Meeting& meeting);
QString deleteMessage(const Meeting& meeting);

// Spaces and tabs (not line breaks) off both ends.
QString trimmedSpaces(const QString& text);
// Imported: a voice message, recording or transcript.
bool isImported(const Meeting& meeting);

// `text` cut to at most `bytes` UTF-8 bytes, never inside a character or a grapheme.
QString cutToBytes(const QString& text, qsizetype bytes);

} // namespace MeetingPageTexts
} // namespace lumavert
