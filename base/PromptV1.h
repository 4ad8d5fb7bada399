#pragma once

#include "base/WritingStyle.h"

#include <QString>

#include <array>
#include <optional>

namespace lumavert::PromptV1 {

// The kind of application text is written into; decides tone and styling.
enum class ToneCategory { email, workChat, personalChat, code, aiChat, neutral };

inline constexpr std::array<ToneCategory, 6> kAllToneCategories { ToneCategory::email,
    ToneCategory::workChat, ToneCategory::personalChat, ToneCategory::code, ToneCategory::aiChat,
    ToneCategory::neutral };

QString rawValue(ToneCategory category);
std::optional<ToneCategory> toneCategoryFromRaw(const QString& raw);

// The built-in category of an application, by its macOS bundle identifier or its Linux
// desktop-file id (exact, case-sensitive); anything unknown is neutral.
ToneCategory toneCategoryForBundleID(const std::optional<QString>& bundleID);

// What the styles page shows and offers per category.
QString title(ToneCategory category);
bool isChat(ToneCategory category);
// Targets whose text is a prompt or code rather than prose.
bool isPromptApp(ToneCategory category);
WritingStyle defaultStyle(ToneCategory category);

} // namespace lumavert::PromptV1
