#include "platform/AudioInput.h"

#include "platform/SeamRegistry.h"

#include <mutex>

namespace lumavert {
namespace {

// What a process without an audio backend gets: no device, so every start fails cleanly.
class NoAudioInput final : public AudioInput
{
public:
    AudioFormat inputFormat() override { return {}; }
    tl::expected<void, QString> open(const AudioFormat&, quint32, Callback) override
    {
        return tl::make_unexpected(QStringLiteral("no audio input"));
    }
    tl::expected<void, QString> start() override
    {
        return tl::make_unexpected(QStringLiteral("no audio input"));
    }
    void stop() override { }
    void close() override { }
    bool isRunning() const override { return false; }
};

SeamRegistry<AudioInputFactory>& registry()
{
    static SeamRegistry<AudioInputFactory> registry("AudioInput factory",
        std::make_shared<AudioInputFactory>([] { return std::make_shared<NoAudioInput>(); }));
    return registry;
}

} // namespace

quint32 AudioFormat::bytesPerSample() const
{
    switch (sampleFormat) {
    case SampleFormat::int16:
        return 2;
    case SampleFormat::int32:
    case SampleFormat::float32:
        return 4;
    case SampleFormat::float64:
        return 8;
    case SampleFormat::unknown:
        break;
    }
    return 0;
}

const char* AudioFormat::sampleFormatName() const
{
    switch (sampleFormat) {
    case SampleFormat::int16:
        return "int16";
    case SampleFormat::int32:
        return "int32";
    case SampleFormat::float32:
        return "float32";
    case SampleFormat::float64:
        return "float64";
    case SampleFormat::unknown:
        break;
    }
    return "unknown";
}

QString AudioFormat::description() const
{
    return QStringLiteral("%1 Hz, %2 ch, %3%4")
        .arg(qint64(sampleRate))
        .arg(channelCount)
        .arg(QLatin1String(sampleFormatName()))
        .arg(interleaved ? QStringLiteral(", interleaved") : QString());
}

std::shared_ptr<AudioInput> AudioInput::make()
{
    const auto factory = registry().current();
    if (auto input = (*factory)())
        return input;
    return std::make_shared<NoAudioInput>();
}

void AudioInput::installFactory(AudioInputFactory factory)
{
    registry().install(factory ? std::make_shared<AudioInputFactory>(std::move(factory)) : nullptr);
}

namespace {

std::mutex recordingMutex;
std::shared_ptr<AudioInputFactory> recordingFactory;

} // namespace

std::shared_ptr<AudioInput> AudioInput::makeForRecording()
{
    std::shared_ptr<AudioInputFactory> factory;
    {
        std::lock_guard lock(recordingMutex);
        factory = recordingFactory;
    }
    if (!factory)
        return make();
    if (auto input = (*factory)())
        return input;
    return std::make_shared<NoAudioInput>();
}

void AudioInput::installRecordingFactory(AudioInputFactory factory)
{
    std::lock_guard lock(recordingMutex);
    recordingFactory = factory ? std::make_shared<AudioInputFactory>(std::move(factory)) : nullptr;
}

} // namespace lumavert
