#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// Text helpers over ICU. Lengths of user text are counted in characters, meaning extended
// grapheme clusters; offsets are UTF-16 code units of the QString.
namespace Text {

int graphemeCount(const QString& text);
// The text cut into its characters, in order.
QStringList graphemes(const QString& text);
// The first `count` characters (the whole text when shorter).
QString graphemePrefix(const QString& text, int count);
// The last `count` characters.
QString graphemeSuffix(const QString& text, int count);
// Cuts to at most `count` characters, appending `ellipsis` only when something was cut; the
// ellipsis counts towards the limit.
QString truncated(const QString& text, int count, const QString& ellipsis = QStringLiteral("…"));

// Full Unicode case folding (for comparing without regard to case).
QString foldCase(const QString& text);
// Lower-case (root locale).
QString lowercased(const QString& text);
// Case and diacritic insensitive form: "Čafé" and "cafe" fold to the same text.
QString foldCaseAndDiacritics(const QString& text);
QString removeDiacritics(const QString& text);

struct WordRange
{
    int start = 0; // UTF-16 offset
    int length = 0; // UTF-16 units
    bool operator==(const WordRange&) const = default;
};

// Word tokens by ICU's word break rules (dictionary segmentation for Chinese, Japanese and Thai);
// spaces and punctuation are not words.
std::vector<WordRange> wordRanges(const QString& text, const QString& locale = {});
QStringList words(const QString& text, const QString& locale = {});

// Without leading and trailing spaces and tabs only (line breaks stay).
QString trimSpacesAndTabs(const QString& text);
// The locale's short time-of-day format without its seconds, which some locales' short form
// carries ("HH:mm:ss" in the C locale).
QString shortTimeFormat(const QLocale& locale);
// A decimal number, whole or with a fraction ("12", "-0.5", ".5"), finite; else nothing.
std::optional<double> decimalNumber(const QString& text);
// Runs of characters between white space, as a quick word count.
qint64 whitespaceWordCount(const QString& text);

// Letter (L*), mark (M*) or number (N*) code point.
bool isAlphanumeric(char32_t c);
// Unicode punctuation (P*) or symbol (S*) code point.
bool isPunctuationOrSymbol(char32_t c);
// Unicode punctuation (P*) only.
bool isPunctuation(char32_t c);
// The runs between white space, in order.
QStringList splitAtWhitespace(const QString& text);

// Levenshtein distance over characters (grapheme clusters).
int editDistance(const QString& a, const QString& b);

// Question signs in a text: "?", "؟", "？", and the Greek (U+037E), Armenian (U+055E) and
// Ethiopic (U+1367) ones. With `greekSemicolon`, ";" counts too: Greek text usually types its
// question mark as the plain semicolon it is canonically equal to.
int questionMarkCount(const QString& text, bool greekSemicolon = false);

} // namespace Text

// A regular expression in ICU syntax (inline flags, Unicode property classes, look-around), as
// the system's patterns are written. Compiled once; matching is safe from several threads.
class IcuRegex
{
public:
    enum Option {
        NoOptions = 0,
        CaseInsensitive = 1,
        DotMatchesAll = 2,
        Multiline = 4,
        Comments = 8,
    };

    struct Match
    {
        // Spans of group 0 (the whole match) and each capture group; {-1, -1} when a group did
        // not take part.
        std::vector<std::pair<int, int>> spans;
        QStringList texts;

        int start() const { return spans.front().first; }
        int end() const { return spans.front().second; }
        QString captured(int group = 0) const
        {
            return group < texts.size() ? texts.at(group) : QString();
        }
        bool hasGroup(int group) const
        {
            return group < int(spans.size()) && spans[group].first >= 0;
        }
    };

    // `timeLimit` > 0 bounds each match in ICU's engine steps (of the order of milliseconds):
    // a match that runs out finds nothing and a replacement gives the text unchanged. Meant for
    // patterns run on text from outside.
    explicit IcuRegex(const QString& pattern, int options = NoOptions, int timeLimit = 0);
    ~IcuRegex();
    IcuRegex(IcuRegex&&) noexcept;
    IcuRegex& operator=(IcuRegex&&) noexcept;

    bool isValid() const;
    QString errorString() const;
    const QString& pattern() const { return m_pattern; }

    // True when the pattern is found anywhere in the text.
    bool contains(const QString& text) const;
    // True when the pattern matches the whole text.
    bool matchesWhole(const QString& text) const;
    std::optional<Match> firstMatch(const QString& text, int from = 0) const;
    std::vector<Match> allMatches(const QString& text) const;
    // Replacement in ICU syntax ("$1", "\\$" for a dollar sign).
    QString replaceAll(const QString& text, const QString& replacement) const;
    QString replaceFirst(const QString& text, const QString& replacement) const;
    // Escapes `literal` for use inside a pattern.
    static QString escape(const QString& literal);

private:
    struct Impl;
    QString m_pattern;
    std::unique_ptr<Impl> d;
};

} // namespace lumavert
