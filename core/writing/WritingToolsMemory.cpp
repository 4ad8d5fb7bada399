#include "core/writing/WritingToolsMemory.h"

#include "core/writing/WritingToolsKeys.h"
#include "platform/UserDefaults.h"

namespace lumavert {
namespace {

std::shared_ptr<UserDefaults> defaultsFor(const std::optional<QString>& suiteName)
{
    if (suiteName)
        if (auto suite = UserDefaults::suite(*suiteName))
            return suite;
    return UserDefaults::standard();
}

} // namespace

std::optional<WritingToolsTile> WritingToolsMemory::lastTile() const
{
    const auto stored = defaultsFor(suiteName)->string(WritingToolsKeys::writingToolsLastTile);
    if (!stored)
        return std::nullopt;
    return WritingToolsTile::parse(*stored);
}

void WritingToolsMemory::setLastTile(const WritingToolsTile& tile) const
{
    defaultsFor(suiteName)->set(WritingToolsKeys::writingToolsLastTile, tile.storedForm());
}

} // namespace lumavert
