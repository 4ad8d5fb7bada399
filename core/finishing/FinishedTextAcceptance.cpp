#include "core/finishing/FinishedTextAcceptance.h"

#include "base/Intent.h"
#include "base/Text.h"
#include "core/finishing/OutputLanguage.h"
#include "core/finishing/PolishMeaningCheck.h"

#include <algorithm>

namespace lumavert::Finishing {
namespace {

bool isSymbol(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

// Trim punctuation (but "_" and "/", which belong to identifiers and paths) and symbols.
QString trimmedToken(const QString& piece)
{
    const QList<uint> scalars = piece.toUcs4();
    const auto trims = [](char32_t c) {
        return (Text::isPunctuation(c) && c != U'_' && c != U'/') || isSymbol(c);
    };
    qsizetype first = 0;
    qsizetype last = scalars.size();
    while (first < last && trims(scalars[first]))
        ++first;
    while (last > first && trims(scalars[last - 1]))
        --last;
    return QString::fromUcs4(
        reinterpret_cast<const char32_t*>(scalars.constData()) + first, last - first);
}

bool allNumeric(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    return !scalars.isEmpty()
        && std::all_of(scalars.begin(), scalars.end(), [](uint c) { return QChar::isNumber(c); });
}

bool isStrongToken(const QString& piece)
{
    if (piece.contains(u'_') || piece.contains(u'/'))
        return true;
    const QList<uint> scalars = piece.toUcs4();
    const bool upperAfterFirst
        = std::any_of(scalars.begin() + std::min<qsizetype>(1, scalars.size()), scalars.end(),
            [](uint c) { return QChar::isUpper(c); });
    const bool anyLower
        = std::any_of(scalars.begin(), scalars.end(), [](uint c) { return QChar::isLower(c); });
    if (upperAfterFirst && anyLower)
        return true;
    const bool anyLetter
        = std::any_of(scalars.begin(), scalars.end(), [](uint c) { return QChar::isLetter(c); });
    return anyLetter && scalars.size() > 1 && piece.chopped(1).contains(u'.');
}

// Words of a reply or an input for the layout check: no list markers, no backticks, no
// structure words.
QStringList layoutWords(const QString& text)
{
    QString plain = listMarkerPattern().replaceAll(text, QString());
    plain.remove(u'`');
    QStringList result;
    for (const QString& word : words(plain, true)) {
        if (!structureWords().contains(word))
            result << word;
    }
    return result;
}

bool layoutHolds(const QString& candidate, const QString& input)
{
    QStringList inputWords;
    for (const QString& word : words(input, true)) {
        if (!structureWords().contains(word))
            inputWords << word;
    }
    if (inputWords.isEmpty())
        return true;
    const QStringList outputWords = layoutWords(candidate);
    if (outputWords.size() > inputWords.size() * 1.15 + 2)
        return false;
    const QSet<QString> inputSet(inputWords.begin(), inputWords.end());
    const QSet<QString> outputSet(outputWords.begin(), outputWords.end());
    if (share(inputWords, outputSet) < 0.9 || share(outputWords, inputSet) < 0.9)
        return false;
    // A whole added line can hide inside shares that still look fine.
    for (const QString& line : candidate.split(u'\n')) {
        const QStringList lineWords = layoutWords(line);
        if (lineWords.size() >= 4 && 1.0 - share(lineWords, inputSet) > 0.3)
            return false;
    }
    return true;
}

} // namespace

const IcuRegex& outPattern()
{
    static const IcuRegex pattern(QStringLiteral("(?s)<out>(.*?)(?:</out>|$)"));
    return pattern;
}

const IcuRegex& openerPattern()
{
    static const IcuRegex pattern(
        QStringLiteral("(?i)^\\W*(sure|certainly|of course|absolutely|here's|here is|here are|"
                       "below|i'll|i will|let me|you can|great question)\\b"));
    return pattern;
}

const IcuRegex& agreementPattern()
{
    static const IcuRegex pattern(
        QStringLiteral("(?i)^\\W*(yeah|yes|yep|yup|sure|ok|okay|of course|certainly|absolutely|"
                       "alright|all right|no problem)\\b"));
    return pattern;
}

const IcuRegex& codePattern()
{
    static const IcuRegex pattern(QStringLiteral(
        "(?m)^\\s*(def \\w+\\(|func \\w+|class \\w+[:({]|import \\w|from \\S+ import|"
        "#include|(const|let|var) \\w+\\s*=|function \\w*\\(|\\}|.*[;{]\\s*$)"));
    return pattern;
}

const IcuRegex& listMarkerPattern()
{
    static const IcuRegex pattern(QStringLiteral("(?m)^\\s*(\\d+[.)]|[-*•])\\s+"));
    return pattern;
}

const QSet<QString>& structureWords()
{
    static const QSet<QString> set { "first", "firstly", "second", "secondly", "third", "thirdly",
        "fourth", "fifth", "next", "also", "finally", "lastly", "then", "and", "step", "number",
        "point", "so", "um", "uh", "the", "a", "an" };
    return set;
}

const QHash<QString, QString>& digitWords()
{
    static const QHash<QString, QString> table { { "zero", "0" }, { "one", "1" }, { "two", "2" },
        { "three", "3" }, { "four", "4" }, { "five", "5" }, { "six", "6" }, { "seven", "7" },
        { "eight", "8" }, { "nine", "9" }, { "ten", "10" } };
    return table;
}

QString normalizedDigits(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return result;
}

std::optional<QString> accept(const QString& reply, const QString& input, const FinishingPlan& plan)
{
    QString candidate;
    if (const auto match = outPattern().firstMatch(reply))
        candidate = match->captured(1).trimmed();
    else
        candidate = Intent::cleanReply(reply, input);

    if (plan.translateTo) {
        const auto translation
            = OutputLanguage::cleanTranslation(candidate, input, *plan.translateTo);
        if (!translation)
            return std::nullopt;
        candidate = *translation;
    }
    if (candidate.isEmpty())
        return std::nullopt;
    const QString fence = QStringLiteral("```");
    if (candidate.contains(fence) && !input.contains(fence))
        return std::nullopt;

    if (!plan.translateTo) {
        if (openerPattern().contains(candidate) && !openerPattern().contains(input)) {
            if (!plan.polish || !agreementPattern().contains(input))
                return std::nullopt;
        }
        if (codePattern().contains(candidate) && !codePattern().contains(input))
            return std::nullopt;
    }
    if (plan.terminal && (candidate.contains(u'`') || candidate.contains(QStringLiteral("**"))))
        return std::nullopt;

    const bool greekTarget = plan.translateTo
        && OutputLanguage::languageScript(*plan.translateTo) == OutputLanguage::Script::greek;
    if (Text::questionMarkCount(candidate, greekTarget) < Text::questionMarkCount(input))
        return std::nullopt;

    const QString comparable = normalizedDigits(Text::lowercased(candidate));
    for (const QString& token : mustKeepTokens(input)) {
        if (!comparable.contains(token))
            return std::nullopt;
    }

    if (plan.polish) {
        if (keepsMeaning(candidate, input, !plan.voice.isEmpty()))
            return candidate;
        return std::nullopt;
    }
    if (plan.translateTo)
        return candidate;
    if (!layoutHolds(candidate, input))
        return std::nullopt;
    return candidate;
}

QStringList words(const QString& text, bool splitIdentifiers)
{
    QString source = text;
    if (splitIdentifiers) {
        source.clear();
        const QList<uint> scalars = text.toUcs4();
        for (qsizetype i = 0; i < scalars.size(); ++i) {
            const uint c = scalars[i];
            if (c == U'.' || c == U'_' || c == U'/' || c == U'-') {
                source += u' ';
                continue;
            }
            if (i > 0 && QChar::isUpper(c)
                && (QChar::isLower(scalars[i - 1]) || QChar::isDigit(scalars[i - 1])))
                source += u' ';
            source += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        }
    }
    const QString lowered = Text::lowercased(source);
    QStringList result;
    QString current;
    const auto flush = [&] {
        if (current.isEmpty())
            return;
        result << digitWords().value(current, normalizedDigits(current));
        current.clear();
    };
    const QList<uint> scalars = lowered.toUcs4();
    for (const uint c : scalars) {
        if (QChar::isLetterOrNumber(c))
            current += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        else
            flush();
    }
    flush();
    return result;
}

double share(const QStringList& list, const QSet<QString>& set)
{
    if (list.isEmpty())
        return 1.0;
    const auto found = std::count_if(
        list.begin(), list.end(), [&](const QString& w) { return set.contains(w); });
    return double(found) / double(list.size());
}

bool hasNonLatinLetters(const QString& text)
{
    using OutputLanguage::Script;
    for (const uint c : text.toUcs4()) {
        const auto script = OutputLanguage::script(c);
        if (script && *script != Script::latin)
            return true;
    }
    return false;
}

bool tokenHasNonLatinLetters(const QString& token)
{
    for (const uint c : token.toUcs4()) {
        if (QChar::isLetter(c) && OutputLanguage::script(c) != OutputLanguage::Script::latin)
            return true;
    }
    return false;
}

QStringList mustKeepTokens(const QString& input)
{
    const bool nonLatinSpeech = hasNonLatinLetters(input);
    QStringList result;
    for (const QString& raw : Text::splitAtWhitespace(input)) {
        const QString piece = trimmedToken(raw);
        if (piece.isEmpty())
            continue;
        const QString digits = normalizedDigits(piece);
        if (digits.size() >= 2 && allNumeric(digits)) {
            result << digits;
            continue;
        }
        if (isStrongToken(piece)) {
            result << Text::lowercased(piece);
            continue;
        }
        const QList<uint> scalars = piece.toUcs4();
        const bool hasLetter = std::any_of(
            scalars.begin(), scalars.end(), [](uint c) { return QChar::isLetter(c); });
        if (nonLatinSpeech && !tokenHasNonLatinLetters(piece) && hasLetter
            && QChar::isUpper(scalars.front()))
            result << Text::lowercased(piece);
    }
    return result;
}

} // namespace lumavert::Finishing
