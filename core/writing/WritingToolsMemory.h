#pragma once

#include "core/writing/WritingToolsTile.h"

#include <QString>

#include <optional>

namespace lumavert {

// The tile used last, as its stored form under "writingToolsLastTile" (a suite when named).
struct WritingToolsMemory
{
    std::optional<QString> suiteName;

    std::optional<WritingToolsTile> lastTile() const;
    void setLastTile(const WritingToolsTile& tile) const;
};

} // namespace lumavert
