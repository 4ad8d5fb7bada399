#include "base/Text.h"

#include "base/CharacterIterator.h"

#include <QRegularExpression>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace lumavert {
namespace {

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// A read-only view of the text's own UTF-16 buffer: matching a long text from many starting
// points must not copy it each time. Valid only while `text` lives unchanged.
icu::UnicodeString aliasIcu(const QString& text)
{
    return icu::UnicodeString(
        false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Boundaries of grapheme clusters, including 0 and the end; with a limit, only the first `limit`
// of them, so that a prefix of a long text costs its own length.
std::vector<int> graphemeBoundaries(const icu::UnicodeString& text, std::size_t limit = SIZE_MAX)
{
    std::vector<int> boundaries;
    thread_local const std::unique_ptr<icu::BreakIterator> cached = Text::newCharacterIterator();
    icu::BreakIterator* it = cached.get();
    if (!it) {
        for (int i = 0; i <= text.length() && boundaries.size() < limit; ++i)
            boundaries.push_back(i);
        return boundaries;
    }
    it->setText(text);
    for (int32_t p = it->first(); p != icu::BreakIterator::DONE && boundaries.size() < limit;
         p = it->next())
        boundaries.push_back(p);
    // The iterator keeps a reference to its text: leave it on one that outlives the call.
    static const icu::UnicodeString nothing;
    it->setText(nothing);
    return boundaries;
}

uint32_t icuFlags(int options)
{
    uint32_t flags = 0;
    if (options & IcuRegex::CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & IcuRegex::DotMatchesAll)
        flags |= UREGEX_DOTALL;
    if (options & IcuRegex::Multiline)
        flags |= UREGEX_MULTILINE;
    if (options & IcuRegex::Comments)
        flags |= UREGEX_COMMENTS;
    return flags;
}

} // namespace

namespace Text {

std::unique_ptr<icu::BreakIterator> newCharacterIterator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_FAILURE(status) ? nullptr : std::move(it);
}

int graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    return int(graphemeBoundaries(toIcu(text)).size()) - 1;
}

QStringList graphemes(const QString& text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    const auto boundaries = graphemeBoundaries(toIcu(text));
    for (size_t i = 1; i < boundaries.size(); ++i)
        out << text.mid(boundaries[i - 1], boundaries[i] - boundaries[i - 1]);
    return out;
}

QString graphemePrefix(const QString& text, int count)
{
    if (count <= 0)
        return {};
    // One boundary past the cut tells whether anything follows it.
    const auto boundaries = graphemeBoundaries(aliasIcu(text), std::size_t(count) + 2);
    if (count >= int(boundaries.size()) - 1)
        return text;
    return text.left(boundaries[count]);
}

QString graphemeSuffix(const QString& text, int count)
{
    if (count <= 0)
        return {};
    const auto boundaries = graphemeBoundaries(toIcu(text));
    const int total = int(boundaries.size()) - 1;
    if (count >= total)
        return text;
    return text.mid(boundaries[total - count]);
}

QString truncated(const QString& text, int count, const QString& ellipsis)
{
    if (graphemeCount(text) <= count)
        return text;
    const int room = std::max(0, count - graphemeCount(ellipsis));
    return graphemePrefix(text, room) + ellipsis;
}

QString foldCase(const QString& text)
{
    icu::UnicodeString s = toIcu(text);
    s.foldCase();
    return fromIcu(s);
}

QString lowercased(const QString& text)
{
    icu::UnicodeString s = toIcu(text);
    s.toLower(icu::Locale::getRoot());
    return fromIcu(s);
}

QString removeDiacritics(const QString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString decomposed = nfd->normalize(toIcu(text), status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            stripped.append(c);
        i += U16_LENGTH(c);
    }
    icu::UnicodeString composed = nfc->normalize(stripped, status);
    return U_FAILURE(status) ? fromIcu(stripped) : fromIcu(composed);
}

QString foldCaseAndDiacritics(const QString& text)
{
    return foldCase(removeDiacritics(text));
}

std::vector<WordRange> wordRanges(const QString& text, const QString& locale)
{
    std::vector<WordRange> ranges;
    if (text.isEmpty())
        return ranges;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc
        = locale.isEmpty() ? icu::Locale::getRoot() : icu::Locale(locale.toUtf8().constData());
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(loc, status));
    if (U_FAILURE(status))
        return ranges;
    const icu::UnicodeString s = toIcu(text);
    it->setText(s);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        if (it->getRuleStatus() != UBRK_WORD_NONE)
            ranges.push_back({ start, end - start });
    }
    return ranges;
}

QStringList words(const QString& text, const QString& locale)
{
    QStringList out;
    for (const auto& r : wordRanges(text, locale))
        out << text.mid(r.start, r.length);
    return out;
}

qint64 whitespaceWordCount(const QString& text)
{
    qint64 words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

std::optional<double> decimalNumber(const QString& text)
{
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString shortTimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]ss")));
    return format;
}

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool isAlphanumeric(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

bool isPunctuation(char32_t c)
{
    const auto category = QChar::category(c);
    return category >= QChar::Punctuation_Connector && category <= QChar::Punctuation_Other;
}

QStringList splitAtWhitespace(const QString& text)
{
    QStringList pieces;
    QString current;
    for (QChar c : text) {
        if (c.isSpace()) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

bool isPunctuationOrSymbol(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

int editDistance(const QString& a, const QString& b)
{
    const QStringList x = graphemes(a);
    const QStringList y = graphemes(b);
    std::vector<int> previous(size_t(y.size()) + 1);
    std::vector<int> current(size_t(y.size()) + 1);
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int substitution = previous[size_t(j - 1)] + (x.at(i - 1) == y.at(j - 1) ? 0 : 1);
            current[size_t(j)]
                = std::min({ previous[size_t(j)] + 1, current[size_t(j - 1)] + 1, substitution });
        }
        std::swap(previous, current);
    }
    return previous[size_t(y.size())];
}

int questionMarkCount(const QString& text, bool greekSemicolon)
{
    int count = 0;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'?':
        case 0x061F:
        case 0xFF1F:
        case 0x037E:
        case 0x055E:
        case 0x1367:
            ++count;
            break;
        case u';':
            count += greekSemicolon ? 1 : 0;
            break;
        default:
            break;
        }
    }
    return count;
}

} // namespace Text

struct IcuRegex::Impl
{
    std::unique_ptr<icu::RegexPattern> pattern;
    QString error;
    int timeLimit = 0;
    // One matcher kept for the next call: making one costs more than a short match, and the
    // readers call a pattern once per line. A call that finds it taken makes its own.
    mutable std::mutex spareLock;
    mutable std::unique_ptr<icu::RegexMatcher> spare;

    struct Return
    {
        const Impl* owner = nullptr;
        void operator()(icu::RegexMatcher* matcher) const
        {
            // The matcher must not keep pointing at the caller's text.
            static const icu::UnicodeString nothing;
            matcher->reset(nothing);
            std::unique_lock lock(owner->spareLock, std::try_to_lock);
            if (lock.owns_lock() && !owner->spare) {
                owner->spare.reset(matcher);
                return;
            }
            delete matcher;
        }
    };
    using Matcher = std::unique_ptr<icu::RegexMatcher, Return>;

    Matcher matcher(const icu::UnicodeString& input, UErrorCode& status) const
    {
        std::unique_ptr<icu::RegexMatcher> kept;
        if (std::unique_lock lock(spareLock, std::try_to_lock); lock.owns_lock())
            kept = std::move(spare);
        if (kept) {
            kept->reset(input);
            return Matcher(kept.release(), Return { this });
        }
        Matcher made(pattern->matcher(input, status), Return { this });
        if (U_SUCCESS(status) && timeLimit > 0)
            made->setTimeLimit(timeLimit, status);
        return made;
    }
};

IcuRegex::IcuRegex(const QString& pattern, int options, int timeLimit)
    : m_pattern(pattern)
    , d(new Impl)
{
    d->timeLimit = timeLimit;
    UParseError parseError {};
    UErrorCode status = U_ZERO_ERROR;
    d->pattern.reset(
        icu::RegexPattern::compile(toIcu(pattern), icuFlags(options), parseError, status));
    if (U_FAILURE(status)) {
        d->pattern.reset();
        d->error = QStringLiteral("%1 at offset %2")
                       .arg(QString::fromLatin1(u_errorName(status)))
                       .arg(parseError.offset);
    }
}

IcuRegex::~IcuRegex() = default;
IcuRegex::IcuRegex(IcuRegex&&) noexcept = default;
IcuRegex& IcuRegex::operator=(IcuRegex&&) noexcept = default;

bool IcuRegex::isValid() const
{
    return d && d->pattern != nullptr;
}

QString IcuRegex::errorString() const
{
    return d ? d->error : QString();
}

namespace {

IcuRegex::Match matchFrom(icu::RegexMatcher& matcher, const QString& text)
{
    IcuRegex::Match match;
    UErrorCode status = U_ZERO_ERROR;
    for (int32_t g = 0; g <= matcher.groupCount(); ++g) {
        const int32_t s = matcher.start(g, status);
        const int32_t e = matcher.end(g, status);
        if (U_FAILURE(status) || s < 0) {
            match.spans.emplace_back(-1, -1);
            match.texts << QString();
            status = U_ZERO_ERROR;
            continue;
        }
        match.spans.emplace_back(s, e);
        match.texts << text.mid(s, e - s);
    }
    return match;
}

} // namespace

bool IcuRegex::contains(const QString& text) const
{
    return firstMatch(text).has_value();
}

bool IcuRegex::matchesWhole(const QString& text) const
{
    if (!isValid())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = aliasIcu(text);
    const Impl::Matcher matcher = d->matcher(input, status);
    return U_SUCCESS(status) && matcher->matches(status) && U_SUCCESS(status);
}

std::optional<IcuRegex::Match> IcuRegex::firstMatch(const QString& text, int from) const
{
    if (!isValid() || from < 0 || from > text.size())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = aliasIcu(text);
    const Impl::Matcher matcher = d->matcher(input, status);
    if (U_FAILURE(status) || !matcher->find(from, status) || U_FAILURE(status))
        return std::nullopt;
    return matchFrom(*matcher, text);
}

std::vector<IcuRegex::Match> IcuRegex::allMatches(const QString& text) const
{
    std::vector<Match> matches;
    if (!isValid())
        return matches;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = aliasIcu(text);
    const Impl::Matcher matcher = d->matcher(input, status);
    if (U_FAILURE(status))
        return matches;
    while (matcher->find(status) && U_SUCCESS(status))
        matches.push_back(matchFrom(*matcher, text));
    return matches;
}

QString IcuRegex::replaceAll(const QString& text, const QString& replacement) const
{
    if (!isValid())
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = aliasIcu(text);
    const Impl::Matcher matcher = d->matcher(input, status);
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString out = matcher->replaceAll(toIcu(replacement), status);
    return U_FAILURE(status) ? text : fromIcu(out);
}

QString IcuRegex::replaceFirst(const QString& text, const QString& replacement) const
{
    if (!isValid())
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = aliasIcu(text);
    const Impl::Matcher matcher = d->matcher(input, status);
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString out = matcher->replaceFirst(toIcu(replacement), status);
    return U_FAILURE(status) ? text : fromIcu(out);
}

QString IcuRegex::escape(const QString& literal)
{
    if (literal.isEmpty())
        return {};
    QString out = QStringLiteral("\\Q");
    // \E inside the literal would end the quoting early.
    out += QString(literal).replace(QStringLiteral("\\E"), QStringLiteral("\\E\\\\E\\Q"));
    out += QStringLiteral("\\E");
    return out;
}

} // namespace lumavert
