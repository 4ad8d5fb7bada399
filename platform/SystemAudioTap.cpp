#include "platform/SystemAudioTap.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoTap final : public SystemAudioTap
{
public:
    tl::expected<void, Failure> start(Handler) override
    {
        return tl::make_unexpected(Failure { Error::noOutputDevice, 0 });
    }
    void stop() override { }
};

class NoSystemAudio final : public SystemAudio
{
public:
    std::unique_ptr<SystemAudioTap> makeTap() override { return std::make_unique<NoTap>(); }
};

SeamRegistry<SystemAudio>& registry()
{
    static SeamRegistry<SystemAudio> registry("SystemAudio", std::make_shared<NoSystemAudio>());
    return registry;
}

const char* errorName(SystemAudioTap::Error error)
{
    switch (error) {
    case SystemAudioTap::Error::tap:
        return "tap";
    case SystemAudioTap::Error::aggregate:
        return "aggregate";
    case SystemAudioTap::Error::ioProc:
        return "ioProc";
    case SystemAudioTap::Error::start:
        return "start";
    case SystemAudioTap::Error::format:
        return "format";
    case SystemAudioTap::Error::noOutputDevice:
        return "noOutputDevice";
    }
    return "tap";
}

} // namespace

QString SystemAudioTap::Failure::description() const
{
    QString text = QLatin1String(errorName(error));
    if (error != Error::format && error != Error::noOutputDevice)
        text += QStringLiteral("(%1)").arg(status);
    return text;
}

std::shared_ptr<SystemAudio> SystemAudio::current()
{
    return registry().current();
}

void SystemAudio::install(std::shared_ptr<SystemAudio> audio)
{
    registry().install(std::move(audio));
}

} // namespace lumavert
