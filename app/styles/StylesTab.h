#pragma once

#include "base/PromptV1.h"

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// The tabs of the styles page, in the order they stand.
enum class StylesTab { email, workChat, personal, other, aiCode, cleanup };

inline constexpr std::array<StylesTab, 6> kAllStylesTabs { StylesTab::email, StylesTab::workChat,
    StylesTab::personal, StylesTab::other, StylesTab::aiCode, StylesTab::cleanup };

namespace StylesTabs {

QString rawValue(StylesTab tab);
std::optional<StylesTab> fromRaw(const QString& raw);
QString title(StylesTab tab);
// The category a category tab edits; none for the AI & code and clean-up tabs.
std::optional<PromptV1::ToneCategory> category(StylesTab tab);
// The words that complete "Applies in ".
QString appliesWords(PromptV1::ToneCategory category);

} // namespace StylesTabs
} // namespace lumavert
