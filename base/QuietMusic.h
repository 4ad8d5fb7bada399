#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// When other audio is lowered while dictating. Raw values are the case names.
enum class QuietMusic { withSpeakers, always, never };

inline constexpr std::array<QuietMusic, 3> kAllQuietMusic { QuietMusic::withSpeakers,
    QuietMusic::always, QuietMusic::never };

QString rawValue(QuietMusic value);
std::optional<QuietMusic> quietMusicFromRaw(const QString& raw);

} // namespace lumavert
