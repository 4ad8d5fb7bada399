#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// How far dictated text is cleaned up.
enum class WritingMode { exact, clean, polished };

inline constexpr std::array<WritingMode, 3> kAllWritingModes { WritingMode::exact,
    WritingMode::clean, WritingMode::polished };

QString rawValue(WritingMode mode);
// Exact, case-sensitive.
std::optional<WritingMode> writingModeFromRaw(const QString& raw);
QString title(WritingMode mode);
QString detail(WritingMode mode);
// The legacy Boolean setting written beside the mode.
bool cleansUp(WritingMode mode);

} // namespace lumavert
