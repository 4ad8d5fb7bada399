#include "core/foundation/AppDestination.h"

#include "base/Text.h"

#include <QHash>

namespace lumavert {

QString rawValue(AppDestination destination)
{
    switch (destination) {
    case AppDestination::dictation:
        return QStringLiteral("dictation");
    case AppDestination::drafts:
        return QStringLiteral("drafts");
    case AppDestination::meetings:
        return QStringLiteral("meetings");
    case AppDestination::transcribe:
        return QStringLiteral("transcribe");
    case AppDestination::writingTools:
        return QStringLiteral("writingTools");
    case AppDestination::style:
        return QStringLiteral("style");
    case AppDestination::dictionary:
        return QStringLiteral("dictionary");
    case AppDestination::snippets:
        return QStringLiteral("snippets");
    }
    return {};
}

std::optional<AppDestination> appDestinationFromRaw(const QString& raw)
{
    for (AppDestination destination : kAllAppDestinations)
        if (rawValue(destination) == raw)
            return destination;
    return std::nullopt;
}

QString normalizedRouteWord(const QString& word)
{
    const QString lower = Text::lowercased(word);
    qsizetype start = 0;
    qsizetype end = lower.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(lower[start]))
        ++start;
    while (end > start && blank(lower[end - 1]))
        --end;
    return lower.mid(start, end - start);
}

namespace AppDestinations {

std::optional<AppDestination> parse(const QString& word)
{
    static const QHash<QString, AppDestination> aliases {
        { QStringLiteral("home"), AppDestination::dictation },
        { QStringLiteral("history"), AppDestination::dictation },
        { QStringLiteral("dictation"), AppDestination::dictation },
        { QStringLiteral("drafts"), AppDestination::drafts },
        { QStringLiteral("draft"), AppDestination::drafts },
        { QStringLiteral("meetings"), AppDestination::meetings },
        { QStringLiteral("meeting"), AppDestination::meetings },
        { QStringLiteral("transcribe"), AppDestination::transcribe },
        { QStringLiteral("voice-messages"), AppDestination::transcribe },
        { QStringLiteral("writingtools"), AppDestination::writingTools },
        { QStringLiteral("writing-tools"), AppDestination::writingTools },
        { QStringLiteral("tools"), AppDestination::writingTools },
        { QStringLiteral("styles"), AppDestination::style },
        { QStringLiteral("style"), AppDestination::style },
        { QStringLiteral("dictionary"), AppDestination::dictionary },
        { QStringLiteral("words"), AppDestination::dictionary },
        { QStringLiteral("snippets"), AppDestination::snippets },
    };
    const auto it = aliases.constFind(normalizedRouteWord(word));
    if (it == aliases.constEnd())
        return std::nullopt;
    return *it;
}

QString shortcutDigit(AppDestination destination)
{
    return QString::number(int(destination) + 1);
}

bool isPersonal(AppDestination destination)
{
    return destination == AppDestination::style || destination == AppDestination::dictionary
        || destination == AppDestination::snippets;
}

} // namespace AppDestinations
} // namespace lumavert
