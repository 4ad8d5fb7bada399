#pragma once

#include "base/ContextHintSources.h"
#include "base/PrivateApps.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace lumavert::ContextHints {

// The most hints one dictation carries, and the byte budget of a transcription request.
inline constexpr int maxTerms = 20;
inline constexpr int maxBytes = 700;

// Source files whose names may hold identifiers, and names every project has.
const QSet<QString>& codeExtensions();
const QSet<QString>& codeStopNames();

struct CodeFile
{
    QString name;
    QDateTime modified;
};

// Compound identifiers (camel case or snake case) from the file names of an open code project:
// the focused document first, whatever the limit, then the most recently changed files.
QStringList codeTerms(
    const std::vector<CodeFile>& files, const std::optional<QString>& focused, int limit);

struct Candidates
{
    QStringList who;
    QStringList field;
    QStringList window;
    QStringList calendar;
    QStringList code;
    QStringList title;
};

// Merges the candidate lists into at most `limit` hints. Earlier lists win, the first spelling
// met wins, and no hint repeats a dictionary term, a blocked term or another hint ignoring case.
std::vector<Hint> ranked(const Candidates& candidates, const QSet<QString>& blocked,
    const QStringList& dictionary, int limit);

// The screen hints to send with a request that already carries `vocabulary`: of the first 20
// hints, each flattened to one line, cut to 60 characters and trimmed, those that repeat no
// vocabulary term or earlier hint (ignoring case) and fit the UTF-8 budget. A hint that does not
// fit is skipped, and a later, shorter one may still be taken.
QStringList forRequest(const QStringList& hints, const QStringList& vocabulary, int maxBytes);

// The hints whose every word sounds like some word of the transcript (a small edit distance,
// growing with the word's length).
QStringList heard(const QStringList& hints, const QString& transcript);

} // namespace lumavert::ContextHints
