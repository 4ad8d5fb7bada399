#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/TranslateSession.h"
#include "core/meetings/TranslatedTranscript.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// What the notepad's transcript tab shows of a transcript: its lines grouped into turns by
// speaker after the search, the translated rows the search keeps, the texts of its copy, and
// the languages its translate menu offers.
namespace NotepadTranscript {

// A run of consecutive lines by one speaker; `id` is its position among the turns.
struct Turn
{
    int id = 0;
    QString speaker;
    QStringList lines;
    bool operator==(const Turn&) const = default;
};

// The search as it filters: trimmed of spaces and tabs only.
QString query(const QString& search);
// `text` holds `query`, ignoring case; accents must match.
bool contains(const QString& text, const QString& query);

// Lines whose text, or else speaker, holds the search, grouped into turns; start times dropped.
// Speakers are compared exactly (case, spaces), canonically equivalent forms as one.
std::vector<Turn> turns(const std::vector<Meeting::Segment>& lines, const QString& search);
// The rows that are not blank and whose translation, or else spoken text, holds the search.
std::vector<TranslatedTranscript::Row> translatedRows(
    const TranslatedTranscript& transcript, const QString& search);

// One entry per turn: the speaker, ": " and its lines joined by spaces; entries joined by "\n".
QString copyText(const std::vector<Turn>& turns);
// One entry per non-blank row, unfiltered: the speaker, ": " and its translation.
QString copyText(const TranslatedTranscript& transcript);

// The tags of `suggested`, then of every built-in translation language, that the live model
// takes, the first of each normalised code kept as written; at most `limit`.
QStringList liveTranslationLanguages(const QStringList& suggested, int limit = 40);

// What the live transcript says while it has no line yet, wherever it is shown: captions being
// read give lines as people speak; a paused or stopped live transcript gives none; otherwise
// lines come as each part of the call is transcribed.
QString waitingText(bool captionsRead, bool recording, bool livePaused);

// The translation's status line; `target` as the user picked it.
QString statusText(const TranslateStatus& status, const std::optional<QString>& target);
// The language named in the status line and the empty list: "your language" without a target.
QString languageName(const std::optional<QString>& target);

} // namespace NotepadTranscript
} // namespace lumavert
