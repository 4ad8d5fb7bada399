#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// The sections of the main window, in sidebar order.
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

QString toRaw(MainSection section);
std::optional<MainSection> mainSectionFromRaw(const QString& raw);

} // namespace lumavert
