#include "core/foundation/MainSection.h"

#include "base/Text.h"

namespace lumavert {

QString toRaw(MainSection section)
{
    return MainSections::rawValue(section);
}

std::optional<MainSection> mainSectionFromRaw(const QString& raw)
{
    return MainSections::fromRaw(raw);
}

namespace MainSections {

QString rawValue(MainSection section)
{
    if (section == MainSection::insights)
        return QStringLiteral("insights");
    return lumavert::rawValue(*destination(section));
}

std::optional<MainSection> fromRaw(const QString& raw)
{
    for (MainSection section : kAllMainSections)
        if (rawValue(section) == raw)
            return section;
    return std::nullopt;
}

QString title(MainSection section)
{
    switch (section) {
    case MainSection::dictation:
        return QStringLiteral("Dictation");
    case MainSection::drafts:
        return QStringLiteral("Drafts");
    case MainSection::meetings:
        return QStringLiteral("Meetings");
    case MainSection::transcribe:
        return QStringLiteral("Transcribe");
    case MainSection::writingTools:
        return QStringLiteral("Writing tools");
    case MainSection::style:
        return QStringLiteral("Style");
    case MainSection::dictionary:
        return QStringLiteral("Dictionary");
    case MainSection::snippets:
        return QStringLiteral("Snippets");
    case MainSection::insights:
        return QStringLiteral("Insights");
    }
    return {};
}

QString symbol(MainSection section)
{
    switch (section) {
    case MainSection::dictation:
        return QStringLiteral("mic");
    case MainSection::drafts:
        return QStringLiteral("square.and.pencil");
    case MainSection::meetings:
        return QStringLiteral("person.2");
    case MainSection::transcribe:
        return QStringLiteral("waveform");
    case MainSection::writingTools:
        return QStringLiteral("wand.and.stars");
    case MainSection::style:
        return QStringLiteral("textformat");
    case MainSection::dictionary:
        return QStringLiteral("character.book.closed");
    case MainSection::snippets:
        return QStringLiteral("text.insert");
    case MainSection::insights:
        return QStringLiteral("chart.bar.xaxis");
    }
    return {};
}

QString selectedSymbol(MainSection section)
{
    const bool filled = section == MainSection::dictation || section == MainSection::meetings
        || section == MainSection::dictionary;
    return filled ? symbol(section) + QStringLiteral(".fill") : symbol(section);
}

std::optional<AppDestination> destination(MainSection section)
{
    for (AppDestination destination : kAllAppDestinations)
        if (int(destination) == int(section))
            return destination;
    return std::nullopt;
}

std::optional<QChar> shortcutKey(MainSection section)
{
    const auto target = destination(section);
    if (!target)
        return std::nullopt;
    return AppDestinations::shortcutDigit(*target).front();
}

QList<MainSection> sidebarSections()
{
    QList<MainSection> sections;
    for (AppDestination destination : kAllAppDestinations)
        if (auto section = fromRaw(lumavert::rawValue(destination)))
            sections.append(*section);
    return sections;
}

MainSection firstPersonalSection()
{
    for (AppDestination destination : kAllAppDestinations)
        if (AppDestinations::isPersonal(destination))
            return *fromRaw(lumavert::rawValue(destination));
    return MainSection::style;
}

std::optional<MainSection> named(const QString& word)
{
    if (normalizedRouteWord(word) == QLatin1String("insights"))
        return MainSection::insights;
    const auto destination = AppDestinations::parse(word);
    if (!destination)
        return std::nullopt;
    return fromRaw(lumavert::rawValue(*destination));
}

OpenRequest openRequest(const QVariant& object)
{
    if (object.typeId() != QMetaType::QString)
        return Ignore {};
    const QString word = object.toString();
    if (Text::lowercased(word).startsWith(QLatin1String("settings"))) {
        // At most two parts: everything after the first colon is the anchor, case kept.
        const qsizetype colon = word.indexOf(QLatin1Char(':'));
        if (colon > 0 && colon + 1 < word.size())
            return OpenSettings { word.mid(colon + 1) };
        return OpenSettings { std::nullopt };
    }
    if (const auto section = named(word))
        return ShowSection { *section };
    return Ignore {};
}

} // namespace MainSections
} // namespace lumavert
