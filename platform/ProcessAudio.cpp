#include "platform/ProcessAudio.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoProcesses final : public ProcessAudio
{
public:
    std::vector<AudioProcessSnapshot> processes() override { return {}; }
};

SeamRegistry<ProcessAudio>& registry()
{
    static SeamRegistry<ProcessAudio> registry("ProcessAudio", std::make_shared<NoProcesses>());
    return registry;
}

} // namespace

std::shared_ptr<ProcessAudio> ProcessAudio::current()
{
    return registry().current();
}

void ProcessAudio::install(std::shared_ptr<ProcessAudio> audio)
{
    registry().install(std::move(audio));
}

} // namespace lumavert
