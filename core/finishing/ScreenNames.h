#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace lumavert::ContextHints {

// One piece of tokenised screen text.
struct Token
{
    enum class Kind { word, separator, breakSentence };
    Kind kind = Kind::word;
    // The word, or the single character of a separator or sentence break.
    QString text;
    bool operator==(const Token&) const = default;
};

// One text read from an element of a window; `who` marks headings and header fields such as a
// mail's sender, recipients and subject.
struct WindowFragment
{
    QString text;
    bool who = false;
    bool operator==(const WindowFragment&) const = default;
};

struct WindowHints
{
    QStringList who;
    QStringList other;
    bool operator==(const WindowHints&) const = default;
};

using IsKnown = std::function<bool(const QString&)>;

const QSet<QString>& interfaceWords();
const QSet<QString>& dateAbbreviations();
// Keywords after which, followed by ":" or "=", a word is a secret and never taken.
const QStringList& secretWords();

std::vector<Token> tokenize(const QString& text);
// A capitalised Latin word of 3 to 30 letters, not in capitals, not a date abbreviation and not
// the user's own short name.
bool isNameCandidate(const QString& word, const QString& userName);
// True when a character is neither an ASCII letter, a Latin letter of U+00C0–U+024F, nor an
// apostrophe or hyphen.
bool hasForeignLetter(const QString& word);
// Words of mail and chat interfaces, and common words.
bool isInterfaceWord(const QString& word);

// The names in a text that do not start a sentence and follow no secret keyword; with
// `closestToEnd` the name nearest the end comes first.
QStringList names(
    const QString& text, const QString& userName, bool closestToEnd, const IsKnown& isKnown);
QStringList titleNames(const QString& title, const QString& userName, const IsKnown& isKnown);
// First and last names read from the local parts of e-mail addresses.
QStringList emailNames(const QString& text, const QString& userName, const IsKnown& isKnown);
QStringList windowNames(const QStringList& lines, const QString& userName, const QString& fullName,
    int limit, const IsKnown& isKnown);
WindowHints windowHints(const std::vector<WindowFragment>& fragments, const QString& userName,
    const QString& fullName, const IsKnown& isKnown);
// "Tomasz's" becomes "Tomasz"; other names with an apostrophe are dropped.
QStringList stripPossessives(const QStringList& names);

} // namespace lumavert::ContextHints
