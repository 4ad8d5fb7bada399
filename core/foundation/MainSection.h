#pragma once

#include "core/foundation/AppDestination.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <variant>

namespace lumavert {

// The sections of the main window: the eight destinations and Insights.
enum class MainSection {
    dictation,
    drafts,
    meetings,
    transcribe,
    writingTools,
    style,
    dictionary,
    snippets,
    insights
};

inline constexpr std::array<MainSection, 9> kAllMainSections { MainSection::dictation,
    MainSection::drafts, MainSection::meetings, MainSection::transcribe, MainSection::writingTools,
    MainSection::style, MainSection::dictionary, MainSection::snippets, MainSection::insights };

QString toRaw(MainSection section);
std::optional<MainSection> mainSectionFromRaw(const QString& raw);

namespace MainSections {

QString rawValue(MainSection section);
// Exact, case-sensitive.
std::optional<MainSection> fromRaw(const QString& raw);
QString title(MainSection section);
// Symbol names of the icon table.
QString symbol(MainSection section);
QString selectedSymbol(MainSection section);
std::optional<AppDestination> destination(MainSection section);
// The digit pressed with Ctrl; none for Insights.
std::optional<QChar> shortcutKey(MainSection section);
// The sidebar's list, in destination order: every section but Insights.
QList<MainSection> sidebarSections();
// The section above which the "Make it yours" header stands.
MainSection firstPersonalSection();
// A free-form word: "insights", or a destination word with its aliases.
std::optional<MainSection> named(const QString& word);

// What a posted "ai.lumavert.openSection" asks for.
struct OpenSettings
{
    std::optional<QString> anchor;
    bool operator==(const OpenSettings&) const = default;
};
struct ShowSection
{
    MainSection section;
    bool operator==(const ShowSection&) const = default;
};
struct Ignore
{
    bool operator==(const Ignore&) const = default;
};
using OpenRequest = std::variant<Ignore, OpenSettings, ShowSection>;

OpenRequest openRequest(const QVariant& object);

inline constexpr const char* openSectionName = "ai.lumavert.openSection";

} // namespace MainSections
} // namespace lumavert
