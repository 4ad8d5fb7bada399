#include "core/agent/InlineMarkdown.h"

#include <QChar>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace lumavert {

QString StyledText::plainText() const
{
    QString text;
    for (const StyledRun& run : runs)
        text += run.text;
    return text;
}

namespace InlineMarkdown {
namespace {

bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60)
        || (u >= 0x7B && u <= 0x7E);
}

// The characters that may start markup; all others are read as one stretch of text.
bool startsToken(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
    case u'`':
    case u'[':
    case u'!':
    case u'<':
    case u'*':
    case u'_':
    case u'~':
        return true;
    default:
        return false;
    }
}

bool isPunctuation(QChar c)
{
    return isAsciiPunctuation(c) || c.isPunct() || c.isSymbol();
}

// A piece refers to its characters in the source rather than holding a copy: the pieces of a long
// answer are many and small, and one string each was most of the time it took.
struct Piece
{
    qsizetype begin = 0; // literal text or code, as a stretch of the source
    qsizetype length = 0;
    bool code = false;
    // Delimiter runs of '*', '_' or '~'.
    QChar delimiter;
    int count = 0;
    int original = 0;
    bool canOpen = false;
    bool canClose = false;
};

struct Match
{
    int opener;
    int closer;
    enum Style { emphasis, strong, strike } style;
};

// A stretch of the text read on its own: the whole text, or the text of a link. Delimiters pair
// up only inside their own stretch.
struct Scope
{
    qsizetype begin;
    qsizetype end;
    qsizetype position;
    std::vector<int> delimiters; // indices of the stretch's delimiter pieces, in order
};

class Parser
{
public:
    explicit Parser(const QString& text)
        : m_text(text)
        , m_chars(m_text.constData())
    {
    }

    QList<StyledRun> run()
    {
        pairUp();
        tokenize();
        return build();
    }

private:
    void addText(qsizetype begin, qsizetype length)
    {
        Piece piece;
        piece.begin = begin;
        piece.length = length;
        m_pieces.push_back(piece);
    }

    // The partner of every bracket and parenthesis, and where each run of backticks starts, found
    // in one pass so that long runs of unmatched ones stay linear. Escaped characters and code
    // spans do not count.
    void pairUp()
    {
        for (qsizetype i = 0; i < m_text.size();) {
            if (m_chars[i] != QLatin1Char('`')) {
                ++i;
                continue;
            }
            const qsizetype length = backtickRun(i, m_text.size());
            m_backtickRuns[length].push_back(i);
            i += length;
        }
        m_partner.assign(size_t(m_text.size()), -1);
        std::vector<qsizetype> brackets;
        std::vector<qsizetype> parens;
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            const QChar c = m_chars[i];
            if (c == QLatin1Char('\\')) {
                ++i;
            } else if (c == QLatin1Char('`')) {
                const qsizetype end = codeSpanEnd(i, m_text.size());
                i = (end > 0 ? end : i + backtickRun(i, m_text.size())) - 1;
            } else if (c == QLatin1Char('[')) {
                brackets.push_back(i);
            } else if (c == QLatin1Char('(')) {
                parens.push_back(i);
            } else if (c == QLatin1Char(']') && !brackets.empty()) {
                m_partner[size_t(brackets.back())] = i;
                brackets.pop_back();
            } else if (c == QLatin1Char(')') && !parens.empty()) {
                m_partner[size_t(parens.back())] = i;
                parens.pop_back();
            }
        }
    }

    // A partner past the end of the stretch belongs to the text around it, not to the stretch.
    qsizetype partner(qsizetype at, QChar open, qsizetype end) const
    {
        if (at >= end || m_chars[at] != open)
            return -1;
        const qsizetype found = m_partner[size_t(at)];
        return found < end ? found : -1;
    }

    qsizetype backtickRun(qsizetype at, qsizetype end) const
    {
        qsizetype stop = at;
        while (stop < end && m_chars[stop] == QLatin1Char('`'))
            ++stop;
        return stop - at;
    }

    // The position after the code span opening at `at`, or -1 when it is not closed before `end`:
    // the next run of backticks of the same length closes it.
    qsizetype codeSpanEnd(qsizetype at, qsizetype end) const
    {
        const qsizetype length = backtickRun(at, end);
        const auto runs = m_backtickRuns.constFind(length);
        if (runs == m_backtickRuns.cend())
            return -1;
        const auto next = std::upper_bound(runs->begin(), runs->end(), at);
        if (next == runs->end() || *next + length > end)
            return -1;
        return *next + length;
    }

    void tokenize()
    {
        std::vector<Scope> scopes { Scope { 0, m_text.size(), 0, {} } };
        while (!scopes.empty()) {
            if (scopes.back().position >= scopes.back().end) {
                matchDelimiters(scopes.back().delimiters);
                scopes.pop_back();
                continue;
            }
            if (std::optional<Scope> link = step(scopes.back()))
                scopes.push_back(std::move(*link));
        }
    }

    // Reads one token of the stretch; answers the text of a link, to be read next.
    std::optional<Scope> step(Scope& scope)
    {
        const qsizetype limit = scope.end;
        qsizetype& i = scope.position;
        const QChar c = m_chars[i];
        if (c == QLatin1Char('\\') && i + 1 < limit && isAsciiPunctuation(m_chars[i + 1])) {
            addText(i + 1, 1);
            i += 2;
        } else if (c == QLatin1Char('`')) {
            const qsizetype length = backtickRun(i, limit);
            const qsizetype end = codeSpanEnd(i, limit);
            if (end < 0) {
                addText(i, length);
                i += length;
                return std::nullopt;
            }
            // Line breaks in code read as spaces; one space each side is padding.
            Piece piece;
            piece.begin = i + length;
            piece.length = end - length - piece.begin;
            piece.code = true;
            const QStringView content = QStringView(m_text).mid(piece.begin, piece.length);
            auto isBlank
                = [](QChar at) { return at == QLatin1Char(' ') || at == QLatin1Char('\n'); };
            if (content.size() >= 2 && isBlank(content.front()) && isBlank(content.back())
                && !content.trimmed().isEmpty()) {
                ++piece.begin;
                piece.length -= 2;
            }
            m_pieces.push_back(piece);
            i = end;
        } else if (c == QLatin1Char('[')
            || (c == QLatin1Char('!') && i + 1 < limit && m_chars[i + 1] == QLatin1Char('['))) {
            const qsizetype open = c == QLatin1Char('!') ? i + 1 : i;
            const qsizetype close = partner(open, QLatin1Char('['), limit);
            const qsizetype destination
                = close < 0 ? -1 : partner(close + 1, QLatin1Char('('), limit);
            if (destination < 0) {
                addText(i, open - i + 1);
                i = open + 1;
                return std::nullopt;
            }
            i = destination + 1;
            return Scope { open + 1, close, open + 1, {} };
        } else if (c == QLatin1Char('<')) {
            // An autolink holds no spaces and no "<", so the search for its end stays short.
            qsizetype close = i + 1;
            while (close < limit && m_chars[close] != QLatin1Char('>')
                && m_chars[close] != QLatin1Char('<') && !m_chars[close].isSpace())
                ++close;
            const bool closed = close < limit && m_chars[close] == QLatin1Char('>');
            const QStringView inner
                = closed ? QStringView(m_text).mid(i + 1, close - i - 1) : QStringView();
            static const QRegularExpression autolink(QStringLiteral(
                "^(?:[A-Za-z][A-Za-z0-9+.-]{1,31}:[^\\s<>]*|[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@"
                "[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*"
                "[A-Za-z0-9])?)*)$"));
            if (closed && autolink.match(inner).hasMatch()) {
                addText(i + 1, close - i - 1);
                i = close + 1;
            } else {
                addText(i, 1);
                ++i;
            }
        } else if (c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('~')) {
            qsizetype end = i;
            while (end < limit && m_chars[end] == c)
                ++end;
            addDelimiter(scope, c, i, end);
            i = end;
        } else {
            qsizetype end = i + 1;
            while (end < limit && !startsToken(m_chars[end]))
                ++end;
            addText(i, end - i);
            i = end;
        }
        return std::nullopt;
    }

    void addDelimiter(Scope& scope, QChar c, qsizetype start, qsizetype end)
    {
        const QChar before = start > scope.begin ? m_chars[start - 1] : QChar(' ');
        const QChar after = end < scope.end ? m_chars[end] : QChar(' ');
        const bool spaceBefore = before.isSpace();
        const bool spaceAfter = after.isSpace();
        const bool leftFlanking
            = !spaceAfter && (!isPunctuation(after) || spaceBefore || isPunctuation(before));
        const bool rightFlanking
            = !spaceBefore && (!isPunctuation(before) || spaceAfter || isPunctuation(after));
        Piece piece;
        piece.delimiter = c;
        piece.count = piece.original = int(end - start);
        if (c == QLatin1Char('_')) {
            piece.canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
            piece.canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
        } else {
            piece.canOpen = leftFlanking;
            piece.canClose = rightFlanking;
        }
        if (c == QLatin1Char('~') && piece.count != 2)
            piece.canOpen = piece.canClose = false;
        scope.delimiters.push_back(int(m_pieces.size()));
        m_pieces.push_back(piece);
    }

    static int kindOf(const Piece& closer)
    {
        const int character = closer.delimiter == QLatin1Char('*') ? 0
            : closer.delimiter == QLatin1Char('_')                 ? 1
                                                                   : 2;
        return character * 6 + (closer.original % 3) * 2 + (closer.canOpen ? 1 : 0);
    }

    // Pairs the delimiters of one stretch. The delimiters that may still open form a stack:
    // whatever lies between a pair is dropped from it for good, and where a failed search for an
    // opener stopped, per kind of closer, the next search of that kind stops too, so every
    // delimiter is passed over a bounded number of times.
    void matchDelimiters(const std::vector<int>& delimiters)
    {
        std::array<int, 18> bottoms;
        bottoms.fill(-1);
        std::vector<int> openers; // positions in `delimiters`
        for (int position = 0; position < int(delimiters.size()); ++position) {
            const int closer = delimiters[size_t(position)];
            Piece& close = m_pieces[size_t(closer)];
            while (close.canClose && close.count > 0) {
                const int kind = kindOf(close);
                int found = -1;
                for (int k = int(openers.size()) - 1; k >= 0 && openers[size_t(k)] > bottoms[kind];
                     --k) {
                    const Piece& open = m_pieces[size_t(delimiters[size_t(openers[size_t(k)])])];
                    if (open.delimiter != close.delimiter)
                        continue;
                    const bool oddMatch = (open.canClose || close.canOpen)
                        && (open.original + close.original) % 3 == 0
                        && !(open.original % 3 == 0 && close.original % 3 == 0);
                    if (close.delimiter != QLatin1Char('~') && oddMatch)
                        continue;
                    found = k;
                    break;
                }
                if (found < 0) {
                    bottoms[kind] = position - 1;
                    break;
                }
                const int opener = delimiters[size_t(openers[size_t(found)])];
                Piece& open = m_pieces[size_t(opener)];
                const int use = (open.count >= 2 && close.count >= 2) ? 2 : 1;
                Match::Style style = use == 2 ? Match::strong : Match::emphasis;
                if (close.delimiter == QLatin1Char('~'))
                    style = Match::strike;
                m_matches.push_back({ opener, closer, style });
                open.count -= use;
                close.count -= use;
                // Delimiters between the pair can no longer match anything.
                openers.resize(size_t(found) + (open.count > 0 ? 1 : 0));
            }
            if (close.canOpen && close.count > 0)
                openers.push_back(position);
        }
    }

    QList<StyledRun> build() const
    {
        // How many pairs of each style enclose a piece, counted with one running sum.
        std::vector<std::array<int, 3>> changes(m_pieces.size() + 1, { 0, 0, 0 });
        for (const Match& match : m_matches) {
            ++changes[size_t(match.opener) + 1][match.style];
            --changes[size_t(match.closer)][match.style];
        }
        QList<StyledRun> runs;
        StyledRun run; // the run being written, pushed when the style changes
        std::array<int, 3> depth { 0, 0, 0 };
        for (size_t p = 0; p < m_pieces.size(); ++p) {
            for (int style = 0; style < 3; ++style)
                depth[style] += changes[p][style];
            const Piece& piece = m_pieces[p];
            const bool delimiter = !piece.delimiter.isNull();
            if ((delimiter ? piece.count : piece.length) == 0)
                continue;
            const bool strong = depth[Match::strong] > 0;
            const bool emphasis = depth[Match::emphasis] > 0;
            const bool strikethrough = depth[Match::strike] > 0;
            if (run.strong != strong || run.emphasis != emphasis || run.code != piece.code
                || run.strikethrough != strikethrough) {
                if (!run.text.isEmpty())
                    runs << std::move(run);
                run = StyledRun { {}, strong, emphasis, piece.code, strikethrough };
            }
            if (delimiter) {
                run.text.resize(run.text.size() + piece.count, piece.delimiter);
            } else {
                const qsizetype from = run.text.size();
                run.text.append(QStringView(m_text).mid(piece.begin, piece.length));
                if (piece.code)
                    std::replace(run.text.begin() + from, run.text.end(), QLatin1Char('\n'),
                        QLatin1Char(' '));
            }
        }
        if (!run.text.isEmpty())
            runs << std::move(run);
        return runs;
    }

    QString m_text;
    const QChar* m_chars; // read unchecked: every loop bounds its index by the stretch
    std::vector<qsizetype> m_partner;
    QHash<qsizetype, std::vector<qsizetype>> m_backtickRuns; // run starts, by run length
    std::vector<Piece> m_pieces;
    std::vector<Match> m_matches;
};

} // namespace

StyledText render(const QString& text)
{
    return StyledText { Parser(text).run() };
}

} // namespace InlineMarkdown
} // namespace lumavert
