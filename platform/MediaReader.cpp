#include "platform/MediaReader.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

SeamRegistry<MediaReader>& registry()
{
    static SeamRegistry<MediaReader> registry("MediaReader", std::make_shared<NoMediaReader>());
    return registry;
}

} // namespace

std::shared_ptr<MediaReader> MediaReader::current()
{
    return registry().current();
}

void MediaReader::install(std::shared_ptr<MediaReader> reader)
{
    registry().install(std::move(reader));
}

} // namespace lumavert
