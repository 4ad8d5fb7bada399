#include "core/agent/InlineMarkdown.h"

#include <QChar>
#include <QHash>
#include <QRegularExpression>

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

bool isPunctuation(QChar c)
{
    return isAsciiPunctuation(c) || c.isPunct() || c.isSymbol();
}

struct Piece
{
    QString text; // literal text, or the delimiter characters
    QList<StyledRun> runs; // pre-rendered link text
    bool isRuns = false;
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

class Parser
{
public:
    explicit Parser(const QString& text)
        : m_text(text)
    {
    }

    QList<StyledRun> run()
    {
        pairUp();
        tokenize();
        matchDelimiters();
        return build();
    }

private:
    void addText(const QString& text)
    {
        if (!m_pieces.empty() && !m_pieces.back().isRuns && !m_pieces.back().code
            && m_pieces.back().delimiter.isNull()) {
            m_pieces.back().text += text;
            return;
        }
        Piece piece;
        piece.text = text;
        m_pieces.push_back(piece);
    }

    // The partner of every bracket and parenthesis, found in one pass so that long runs of
    // unmatched ones stay linear. Escaped characters and code spans do not count.
    void pairUp()
    {
        m_partner.assign(size_t(m_text.size()), -1);
        std::vector<qsizetype> brackets;
        std::vector<qsizetype> parens;
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\\')) {
                ++i;
            } else if (c == QLatin1Char('`')) {
                const qsizetype end = codeSpanEnd(i);
                i = (end > 0 ? end : i + backtickRun(i)) - 1;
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

    qsizetype partner(qsizetype at, QChar open) const
    {
        if (at >= m_text.size() || m_text.at(at) != open)
            return -1;
        return m_partner[size_t(at)];
    }

    qsizetype backtickRun(qsizetype at) const
    {
        qsizetype end = at;
        while (end < m_text.size() && m_text.at(end) == QLatin1Char('`'))
            ++end;
        return end - at;
    }

    // The position after the code span opening at `at`, or -1 when it is never closed.
    qsizetype codeSpanEnd(qsizetype at) const
    {
        const qsizetype length = backtickRun(at);
        for (qsizetype i = at + length; i < m_text.size();) {
            if (m_text.at(i) != QLatin1Char('`')) {
                ++i;
                continue;
            }
            const qsizetype run = backtickRun(i);
            if (run == length)
                return i + run;
            i += run;
        }
        return -1;
    }

    void tokenize()
    {
        qsizetype i = 0;
        while (i < m_text.size()) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\\') && i + 1 < m_text.size()
                && isAsciiPunctuation(m_text.at(i + 1))) {
                addText(m_text.mid(i + 1, 1));
                i += 2;
            } else if (c == QLatin1Char('`')) {
                const qsizetype length = backtickRun(i);
                const qsizetype end = codeSpanEnd(i);
                if (end < 0) {
                    addText(m_text.mid(i, length));
                    i += length;
                    continue;
                }
                QString content = m_text.mid(i + length, end - length - (i + length));
                content.replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (content.size() >= 2 && content.front() == QLatin1Char(' ')
                    && content.back() == QLatin1Char(' ') && !content.trimmed().isEmpty())
                    content = content.mid(1, content.size() - 2);
                Piece piece;
                piece.text = content;
                piece.code = true;
                m_pieces.push_back(piece);
                i = end;
            } else if (c == QLatin1Char('[')
                || (c == QLatin1Char('!') && i + 1 < m_text.size()
                    && m_text.at(i + 1) == QLatin1Char('['))) {
                const qsizetype open = c == QLatin1Char('!') ? i + 1 : i;
                const qsizetype close = partner(open, QLatin1Char('['));
                const qsizetype destination = close < 0 ? -1 : partner(close + 1, QLatin1Char('('));
                const qsizetype end = destination < 0 ? -1 : destination + 1;
                if (end < 0) {
                    addText(m_text.mid(i, open - i + 1));
                    i = open + 1;
                    continue;
                }
                Piece piece;
                piece.isRuns = true;
                piece.runs = Parser(m_text.mid(open + 1, close - open - 1)).run();
                m_pieces.push_back(piece);
                i = end;
            } else if (c == QLatin1Char('<')) {
                // An autolink holds no spaces and no "<", so the search for its end stays short.
                qsizetype close = i + 1;
                while (close < m_text.size() && m_text.at(close) != QLatin1Char('>')
                    && m_text.at(close) != QLatin1Char('<') && !m_text.at(close).isSpace())
                    ++close;
                const bool closed = close < m_text.size() && m_text.at(close) == QLatin1Char('>');
                const QString inner = closed ? m_text.mid(i + 1, close - i - 1) : QString();
                static const QRegularExpression autolink(QStringLiteral(
                    "^(?:[A-Za-z][A-Za-z0-9+.-]{1,31}:[^\\s<>]*|[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@"
                    "[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*"
                    "[A-Za-z0-9])?)*)$"));
                if (closed && autolink.match(inner).hasMatch()) {
                    addText(inner);
                    i = close + 1;
                } else {
                    addText(QStringLiteral("<"));
                    ++i;
                }
            } else if (c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('~')) {
                qsizetype end = i;
                while (end < m_text.size() && m_text.at(end) == c)
                    ++end;
                addDelimiter(c, i, end);
                i = end;
            } else {
                qsizetype end = i + 1;
                while (end < m_text.size() && !QStringLiteral("\\`[!<*_~").contains(m_text.at(end)))
                    ++end;
                addText(m_text.mid(i, end - i));
                i = end;
            }
        }
    }

    void addDelimiter(QChar c, qsizetype start, qsizetype end)
    {
        const QChar before = start > 0 ? m_text.at(start - 1) : QChar(' ');
        const QChar after = end < m_text.size() ? m_text.at(end) : QChar(' ');
        const bool spaceBefore = before.isSpace();
        const bool spaceAfter = after.isSpace();
        const bool leftFlanking
            = !spaceAfter && (!isPunctuation(after) || spaceBefore || isPunctuation(before));
        const bool rightFlanking
            = !spaceBefore && (!isPunctuation(before) || spaceAfter || isPunctuation(after));
        Piece piece;
        piece.delimiter = c;
        piece.count = piece.original = int(end - start);
        piece.text = m_text.mid(start, end - start);
        if (c == QLatin1Char('_')) {
            piece.canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
            piece.canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
        } else {
            piece.canOpen = leftFlanking;
            piece.canClose = rightFlanking;
        }
        if (c == QLatin1Char('~') && piece.count != 2)
            piece.canOpen = piece.canClose = false;
        m_pieces.push_back(piece);
    }

    void matchDelimiters()
    {
        // Where a failed search for an opener stopped, per kind of closer, so that the next
        // search of the same kind stops there too and long unmatched runs stay linear.
        QHash<int, int> bottoms;
        for (int closer = 0; closer < int(m_pieces.size()); ++closer) {
            while (m_pieces[size_t(closer)].canClose && m_pieces[size_t(closer)].count > 0) {
                Piece& close = m_pieces[size_t(closer)];
                const int kind = int(close.delimiter.unicode()) * 8 + (close.original % 3) * 2
                    + (close.canOpen ? 1 : 0);
                const int bottom = bottoms.value(kind, -1);
                int opener = -1;
                for (int k = closer - 1; k > bottom; --k) {
                    const Piece& open = m_pieces[size_t(k)];
                    if (open.delimiter != close.delimiter || !open.canOpen || open.count == 0)
                        continue;
                    const bool oddMatch = (open.canClose || close.canOpen)
                        && (open.original + close.original) % 3 == 0
                        && !(open.original % 3 == 0 && close.original % 3 == 0);
                    if (close.delimiter != QLatin1Char('~') && oddMatch)
                        continue;
                    opener = k;
                    break;
                }
                if (opener < 0) {
                    bottoms.insert(kind, closer - 1);
                    break;
                }
                Piece& open = m_pieces[size_t(opener)];
                const int use = (open.count >= 2 && close.count >= 2) ? 2 : 1;
                Match::Style style = use == 2 ? Match::strong : Match::emphasis;
                if (close.delimiter == QLatin1Char('~'))
                    style = Match::strike;
                m_matches.push_back({ opener, closer, style });
                open.count -= use;
                close.count -= use;
                // Delimiters between the pair can no longer match anything.
                for (int k = opener + 1; k < closer; ++k) {
                    if (!m_pieces[size_t(k)].delimiter.isNull())
                        m_pieces[size_t(k)].canOpen = m_pieces[size_t(k)].canClose = false;
                }
            }
        }
    }

    QList<StyledRun> build() const
    {
        QList<StyledRun> runs;
        const auto push = [&runs](StyledRun run) {
            if (run.text.isEmpty())
                return;
            if (!runs.isEmpty()) {
                StyledRun& last = runs.back();
                if (last.strong == run.strong && last.emphasis == run.emphasis
                    && last.code == run.code && last.strikethrough == run.strikethrough) {
                    last.text += run.text;
                    return;
                }
            }
            runs << run;
        };
        for (int p = 0; p < int(m_pieces.size()); ++p) {
            const Piece& piece = m_pieces[size_t(p)];
            StyledRun style;
            for (const Match& match : m_matches) {
                if (match.opener < p && p < match.closer) {
                    style.strong |= match.style == Match::strong;
                    style.emphasis |= match.style == Match::emphasis;
                    style.strikethrough |= match.style == Match::strike;
                }
            }
            if (piece.isRuns) {
                for (StyledRun inner : piece.runs) {
                    inner.strong |= style.strong;
                    inner.emphasis |= style.emphasis;
                    inner.strikethrough |= style.strikethrough;
                    push(inner);
                }
                continue;
            }
            StyledRun run = style;
            run.code = piece.code;
            run.text
                = piece.delimiter.isNull() ? piece.text : QString(piece.count, piece.delimiter);
            push(run);
        }
        return runs;
    }

    QString m_text;
    std::vector<qsizetype> m_partner;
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
