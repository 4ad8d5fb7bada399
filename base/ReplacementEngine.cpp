#include "base/ReplacementEngine.h"

#include "base/Text.h"

#include <algorithm>

namespace lumavert::ReplacementEngine {
namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isS(QChar c)
{
    return c == QLatin1Char('s') || c == QLatin1Char('S');
}

bool allowsPlural(const Rule& rule)
{
    if (rule.wrong.isEmpty() || rule.right.isEmpty())
        return false;
    const QChar wrongLast = rule.wrong.back();
    const QChar rightLast = rule.right.back();
    return isAsciiLetter(wrongLast) && !isS(wrongLast) && rightLast.isLetterOrNumber()
        && rightLast.unicode() < 128 && !isS(rightLast);
}

QString upperFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QString first = Text::graphemePrefix(text, 1);
    return first.toUpper() + text.mid(first.size());
}

QString matchCase(const QString& matched, const QString& right, const QString& wrong)
{
    const auto anyUpper = [](QStringView text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isUpper(); });
    };
    if (right.size() > 1 && anyUpper(QStringView(right).mid(1)))
        return right;
    if (!right.isEmpty() && right.front().isUpper())
        return right;
    if (anyUpper(wrong))
        return right;
    if (wrong.toLower() == right.toLower())
        return right;
    if (matched == matched.toUpper() && matched.size() > 1)
        return right.toUpper();
    if (!matched.isEmpty() && matched.front().isUpper())
        return upperFirst(right);
    return right;
}

// The wrong form as a whole word, with an optional plural ending where the rule allows one.
IcuRegex expressionOf(const Rule& rule)
{
    static const QString word = QStringLiteral("[\\p{L}\\p{M}\\p{Nd}\\p{Pc}]");
    return IcuRegex(QStringLiteral("(?<!") + word + QStringLiteral(")")
            + IcuRegex::escape(rule.wrong)
            + (allowsPlural(rule) ? QStringLiteral("(e?s)?") : QString()) + QStringLiteral("(?!")
            + word + QStringLiteral(")"),
        IcuRegex::CaseInsensitive);
}

} // namespace

QJsonObject Rule::toJson() const
{
    return QJsonObject { { QStringLiteral("wrong"), wrong }, { QStringLiteral("right"), right } };
}

Json::Result<Rule> Rule::fromJson(const QJsonObject& object)
{
    auto wrong = Json::requiredString(object, QStringLiteral("wrong"));
    if (!wrong)
        return tl::make_unexpected(wrong.error());
    auto right = Json::requiredString(object, QStringLiteral("right"));
    if (!right)
        return tl::make_unexpected(right.error());
    return Rule { *wrong, *right };
}

QList<Rule> fired(const QList<Rule>& rules, const QString& text)
{
    QList<Rule> out;
    for (const Rule& rule : rules) {
        if (rule.wrong.isEmpty())
            continue;
        const IcuRegex expression = expressionOf(rule);
        if (expression.isValid() && expression.contains(text))
            out << rule;
    }
    return out;
}

QString apply(const QList<Rule>& rules, const QString& text)
{
    if (rules.isEmpty())
        return text;
    QList<Rule> ordered = rules;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Rule& a, const Rule& b) {
        return Text::graphemeCount(a.wrong) > Text::graphemeCount(b.wrong);
    });
    QString result = text;
    // Folding works code point by code point, so a text whose folded form lacks the folded wrong
    // form cannot match it; most rules are skipped that way without running the expression.
    QString folded = Text::foldCase(result);
    for (const Rule& rule : ordered) {
        if (rule.wrong.isEmpty() || !folded.contains(Text::foldCase(rule.wrong)))
            continue;
        const bool plural = allowsPlural(rule);
        const IcuRegex expression = expressionOf(rule);
        if (!expression.isValid())
            continue;
        const auto matches = expression.allMatches(result);
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            const QString matched = it->captured(0);
            QString replacement = matchCase(matched, rule.right, rule.wrong);
            if (plural && it->hasGroup(1))
                replacement += QLatin1Char('s');
            result.replace(it->start(), it->end() - it->start(), replacement);
        }
        if (!matches.empty())
            folded = Text::foldCase(result);
    }
    return result;
}

} // namespace lumavert::ReplacementEngine
