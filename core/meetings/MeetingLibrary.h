#pragma once

#include "core/meetings/Meeting.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace lumavert {

// Search, series and folders of the meetings library; pure functions over loaded records.
namespace MeetingLibrary {

struct Match
{
    QUuid id;
    // Where a word was found, when the title alone does not show every word.
    std::optional<QString> snippet;
    bool operator==(const Match&) const = default;
};

// The records' own texts folded for search, kept between searches: folding a library's
// transcripts is most of a search's work. A record that changed must be forgotten.
class SearchCache
{
public:
    void forget(const QUuid& id) { m_folded.remove(id); }
    void clear() { m_folded.clear(); }
    // The title and the record's own fields, folded; made on first use.
    const QString& folded(const Meeting& meeting);

private:
    QHash<QUuid, QString> m_folded;
};

// Every word (ignoring case and diacritics) somewhere in the meeting; in the order given.
// With a cache, each record's texts are folded once, not on every search.
std::vector<Match> search(const QString& query, const std::vector<Meeting>& meetings,
    const std::function<QString(const Meeting&)>& ownNotes, SearchCache* cache = nullptr);
// The same over records held elsewhere, which are not copied.
std::vector<Match> search(const QString& query, const std::vector<const Meeting*>& meetings,
    const std::function<QString(const Meeting&)>& ownNotes, SearchCache* cache = nullptr);
// The query's words, split at white space, as typed.
QStringList searchWords(const QString& query);
// A text as the search compares it: letter case and diacritics folded away.
QString folded(const QString& text);
// The fields a search looks through after the title, in the order its snippet is taken from:
// the summary, key points, decisions, action items and own notes...
QStringList leadingFields(const Meeting& meeting, const QString& ownNotes);
// ...then one per transcript segment.
QString segmentField(const Meeting::Segment& segment);
// About 30 characters before the word and 50 after, cut at spaces, "…" where text was left out.
QString snippet(const QString& text, const QString& word);
std::optional<QString> series(const Meeting& meeting);
// Calendar titles shared by two meetings or more (ignoring case), newest series first.
QStringList seriesNames(const std::vector<Meeting>& meetings);
QStringList seriesNames(const std::vector<const Meeting*>& meetings);
bool isInSeries(const Meeting& meeting, const QString& name);
// The folders in use, in a file browser's order.
QStringList folderNames(const std::vector<Meeting>& meetings);
QStringList folderNames(const std::vector<const Meeting*>& meetings);
// What the library list reads of a record: who and when, its title, state, summary, kind,
// source, calendar title and folder. The transcript, notes lists and the rest are left out.
Meeting listing(const Meeting& meeting);
// The tasks of action items "Owner: task" whose owner is the user.
QStringList myTasks(const QStringList& actionItems, const QString& userName);

} // namespace MeetingLibrary

namespace MeetingText {
// "- " and "* " list markers as "• ", and every "**" removed.
QString bulletLines(const QString& text);
} // namespace MeetingText

} // namespace lumavert
