#include "core/finishing/SpokenTargetLanguage.h"

#include "core/finishing/ChatLanguage.h"
#include "core/finishing/OutputLanguage.h"

namespace lumavert::SpokenTarget {

const IcuRegex& instructionPattern()
{
    // "into" is tried before "in": otherwise "translate into French:" reads "in" and then the
    // name "to French", which names no language.
    static const IcuRegex pattern(
        QStringLiteral(
            "^\\s*(?:"
            "(?:please\\s+)?(?:(?:write|say|put|translate)\\s+(?:(?:it|this|that)\\s+)?)?"
            "(?:into|in|to)"
            "|(?:لطفا\\s+|لطفاً\\s+)?(?:ترجمه\\s+)?به(?:\\s*زبان(?:\\s*ی|ِ)?)?"
            "|(?:en|auf|em|na|на|по)"
            ")\\s*(?<name>[\\p{L}\u200C]+(?:[\\s\u200C][\\p{L}\u200C]+){0,2}?)(?:"
            "\\s+(?:بنویس(?:ید)?|بگو|ترجمه\\s*کن)(?:\\s*[,:،.;!؛—–-])?"
            "|"
            "\\s*[,:،.;!؛—–-]"
            ")"),
        IcuRegex::CaseInsensitive);
    return pattern;
}

std::optional<Match> parse(const QString& transcript)
{
    const QString text = transcript.trimmed();
    const auto found = instructionPattern().firstMatch(text);
    if (!found || found->start() != 0)
        return std::nullopt;
    const auto tag
        = ChatLanguage::languageNames().constFind(ChatLanguage::foldName(found->captured(1)));
    if (tag == ChatLanguage::languageNames().constEnd())
        return std::nullopt;

    static const QString tidy = QStringLiteral(" ,:\u060C.;-\u2013\u2014!\u061B");
    QString rest = text.mid(found->end()).trimmed();
    qsizetype first = 0;
    qsizetype last = rest.size();
    while (first < last && (rest[first].isSpace() || tidy.contains(rest[first])))
        ++first;
    while (last > first && (rest[last - 1].isSpace() || tidy.contains(rest[last - 1])))
        --last;
    rest = rest.mid(first, last - first);
    if (rest.startsWith(QStringLiteral("که ")))
        rest.remove(0, 3);
    if (rest.isEmpty())
        return std::nullopt;
    if (rest.front().isLower()
        && OutputLanguage::languageScript(*tag) == OutputLanguage::Script::latin)
        rest[0] = rest.front().toUpper();
    return Match { *tag, rest, found->captured(0) };
}

} // namespace lumavert::SpokenTarget
