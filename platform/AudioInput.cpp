#include "platform/AudioInput.h"

#include <mutex>

namespace lumavert {
namespace {

// What a process without an audio backend gets: no device, so every start fails cleanly.
class NoAudioInput final : public AudioInput
{
public:
    AudioFormat inputFormat() override { return {}; }
    tl::expected<void, QString> installTap(quint32, const AudioFormat&, TapBlock) override
    {
        return tl::make_unexpected(QStringLiteral("no audio input"));
    }
    void removeTap() override { }
    void prepare() override { }
    tl::expected<void, QString> start() override
    {
        return tl::make_unexpected(QStringLiteral("no audio input"));
    }
    void stop() override { }
    bool isRunning() const override { return false; }
    void setConfigurationChangeHandler(std::function<void()>) override { }
};

std::mutex& factoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

AudioInputFactory& installedFactory()
{
    static AudioInputFactory factory;
    return factory;
}

} // namespace

quint32 AudioFormat::bytesPerSample() const
{
    switch (commonFormat) {
    case CommonFormat::pcmInt16:
        return 2;
    case CommonFormat::pcmInt32:
    case CommonFormat::pcmFloat32:
        return 4;
    case CommonFormat::pcmFloat64:
        return 8;
    case CommonFormat::otherFormat:
        break;
    }
    return 0;
}

QString AudioFormat::description() const
{
    return QStringLiteral("%1 Hz, %2 ch, format %3%4")
        .arg(qint64(sampleRate))
        .arg(channelCount)
        .arg(quint32(commonFormat))
        .arg(interleaved ? QStringLiteral(", interleaved") : QString());
}

std::shared_ptr<AudioInput> AudioInput::make()
{
    AudioInputFactory factory;
    {
        std::lock_guard lock(factoryMutex());
        factory = installedFactory();
    }
    if (factory) {
        if (auto input = factory())
            return input;
    }
    return std::make_shared<NoAudioInput>();
}

void AudioInput::installFactory(AudioInputFactory factory)
{
    std::lock_guard lock(factoryMutex());
    installedFactory() = std::move(factory);
}

} // namespace lumavert
