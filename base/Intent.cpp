#include "base/Intent.h"

#include "base/AgentTextRules.h"
#include "base/Text.h"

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

const IcuRegex& verdictPattern()
{
    static const IcuRegex pattern(
        QStringLiteral("(?s)<(insert|edit)>(.*?)(?:</(?:insert|edit)>|$)"));
    return pattern;
}

const IcuRegex& editCommandPattern()
{
    static const IcuRegex pattern(QStringLiteral(
        "(?i)^\\s*(please\\s+)?(make|translate|rewrite|rephrase|shorten|summari[sz]e|fix|correct|"
        "turn|change|convert|reword|simplify|expand|polish|proofread|format|remove|delete|add "
        "a|add an|add some)\\b"));
    return pattern;
}

const IcuRegex& apologyPattern()
{
    static const IcuRegex pattern(QStringLiteral(
        "(?i)^\\W*(i'?m sorry|i am sorry|i apologi[sz]e|sorry, (but )?i|unfortunately,? i)"));
    return pattern;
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

Verdict parseVerdict(const QString& reply)
{
    const auto match = verdictPattern().firstMatch(reply);
    if (!match || match->captured(1) != QLatin1String("edit"))
        return Verdict::insert();
    const QString body = cleanReply(match->captured(2), QString());
    if (AgentTextRules::trimWhiteAndLineBreaks(body).isEmpty())
        return Verdict::insert();
    if (apologyPattern().firstMatch(body))
        return Verdict::insert();
    return Verdict::edit(body);
}

bool isEditCommand(const QString& spoken, const std::optional<QString>& existing)
{
    if (!existing || AgentTextRules::trimWhiteAndLineBreaks(*existing).isEmpty())
        return false;
    if (Text::graphemeCount(*existing) > maxExisting)
        return false;
    const QStringList pieces = AgentTextRules::splitWhiteAndLineBreaks(spoken);
    if (pieces.isEmpty())
        return false;
    if (pieces.size() <= maxCommandWords)
        return true;
    return startsLikeEditCommand(spoken);
}

bool startsLikeEditCommand(const QString& spoken)
{
    return editCommandPattern().firstMatch(spoken).has_value();
}

bool isLongDictation(const QString& spoken)
{
    return AgentTextRules::splitWhiteAndLineBreaks(spoken).size() > maxCommandWords
        && !startsLikeEditCommand(spoken);
}

} // namespace lumavert::Intent
