#include "app/shell/MainSection.h"

#include <array>
#include <utility>

namespace lumavert {
namespace {

constexpr std::array<std::pair<MainSection, const char*>, 9> rawValues { {
    { MainSection::dictation, "dictation" },
    { MainSection::drafts, "drafts" },
    { MainSection::meetings, "meetings" },
    { MainSection::transcribe, "transcribe" },
    { MainSection::writingTools, "writingTools" },
    { MainSection::style, "style" },
    { MainSection::dictionary, "dictionary" },
    { MainSection::snippets, "snippets" },
    { MainSection::insights, "insights" },
} };

} // namespace

QString toRaw(MainSection section)
{
    for (const auto& [value, raw] : rawValues) {
        if (value == section)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<MainSection> mainSectionFromRaw(const QString& raw)
{
    for (const auto& [value, text] : rawValues) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

} // namespace lumavert
