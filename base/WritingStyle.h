#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

enum class WritingStyle { formal, casual, veryCasual };

inline constexpr std::array<WritingStyle, 3> kAllWritingStyles { WritingStyle::formal,
    WritingStyle::casual, WritingStyle::veryCasual };

QString rawValue(WritingStyle style);
// Exact, case-sensitive.
std::optional<WritingStyle> writingStyleFromRaw(const QString& raw);
QString title(WritingStyle style);
QString detail(WritingStyle style);

} // namespace lumavert
