#pragma once

#include <QString>

namespace lumavert::WritingToolsKeys {

inline const QString customWritingTools = QStringLiteral("customWritingTools");
inline const QString writingToolsLastTile = QStringLiteral("writingToolsLastTile");

} // namespace lumavert::WritingToolsKeys

namespace lumavert {

// Posted with no object after the custom tools were written to the standard defaults.
inline const QString lumavertCustomToolsChanged = QStringLiteral("lumavertCustomToolsChanged");

} // namespace lumavert
