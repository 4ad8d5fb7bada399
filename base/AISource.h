#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// Which service serves requests: the user's own Gemini API key, or the signed-in account on the
// maker's edge server. Raw values are the case names.
enum class AISource { ownKey, account };

inline constexpr std::array<AISource, 2> kAllAISources { AISource::ownKey, AISource::account };

QString rawValue(AISource source);
std::optional<AISource> aiSourceFromRaw(const QString& raw);

} // namespace lumavert
