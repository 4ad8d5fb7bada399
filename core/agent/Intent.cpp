#include "core/agent/Intent.h"

#include "core/foundation/Text.h"

#include <QStringList>

namespace lumavert::Intent {
namespace {

const IcuRegex& preamblePattern()
{
    static const IcuRegex pattern(
        QStringLiteral("(?is)^\\s*(sure|certainly|of course|okay|ok|here(?:'s| is| "
                       "are)|absolutely)\\b[^\\n]{0,80}:"
                       "\\s*\\n+"));
    return pattern;
}

bool isWhite(QChar c)
{
    return c.isSpace();
}

QString trimmedWhite(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhite(text[start]))
        ++start;
    while (end > start && isWhite(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString trimmedColons(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char(':'))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(':'))
        --end;
    return text.mid(start, end - start);
}

QString comparable(const QString& text)
{
    return Text::lowercased(trimmedWhite(trimmedColons(trimmedWhite(text))));
}

// Runs of letters (with their combining marks) and decimal digits.
QStringList words(const QString& text)
{
    QStringList result;
    QString current;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        int width = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        const auto category = QChar::category(c);
        const bool wordChar = QChar::isLetter(c) || category == QChar::Mark_NonSpacing
            || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing
            || category == QChar::Number_DecimalDigit;
        if (wordChar) {
            current += text.mid(i, width);
        } else if (!current.isEmpty()) {
            result << current;
            current.clear();
        }
        i += width;
    }
    if (!current.isEmpty())
        result << current;
    return result;
}

bool mostlySameWords(const QString& first, const QString& second)
{
    const QStringList firstWords = words(first);
    if (firstWords.isEmpty())
        return false;
    const QStringList secondWords = words(second);
    qsizetype shared = 0;
    for (const QString& word : firstWords) {
        if (secondWords.contains(word))
            ++shared;
    }
    return 2 * shared >= firstWords.size();
}

QString withoutEnclosingQuotes(const QString& text)
{
    if (text.size() < 2)
        return text;
    const QChar first = text.front();
    const QChar last = text.back();
    const bool straight = first == QLatin1Char('"') && last == QLatin1Char('"');
    const bool curly = first == QChar(0x201C) && last == QChar(0x201D);
    if (!straight && !curly)
        return text;
    return trimmedWhite(text.mid(1, text.size() - 2));
}

} // namespace

QString cleanReply(const QString& reply, const QString& source)
{
    QString text = trimmedWhite(reply);
    if (const auto match = preamblePattern().firstMatch(text)) {
        const QString preamble = comparable(match->captured());
        const QString sourceFirstLine
            = comparable(trimmedWhite(source).section(QLatin1Char('\n'), 0, 0));
        const bool sourceStartsSo
            = !sourceFirstLine.isEmpty() && mostlySameWords(preamble, sourceFirstLine);
        if (!sourceStartsSo)
            text = trimmedWhite(text.mid(match->end()));
    }
    return withoutEnclosingQuotes(text);
}

} // namespace lumavert::Intent
