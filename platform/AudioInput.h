#pragma once

#include <QString>

#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// The shape of PCM samples as a capture source or a converter sees them.
struct AudioFormat
{
    // Raw values as the platform's common formats number them; they show in logs.
    enum class CommonFormat : quint32 {
        otherFormat = 0,
        pcmFloat32 = 1,
        pcmFloat64 = 2,
        pcmInt16 = 3,
        pcmInt32 = 4,
    };

    double sampleRate = 0;
    quint32 channelCount = 0;
    CommonFormat commonFormat = CommonFormat::pcmInt16;
    bool interleaved = true;

    bool operator==(const AudioFormat&) const = default;

    // Bytes of one sample of one channel; 0 for an unknown format.
    quint32 bytesPerSample() const;
    QString description() const;
};

// One buffer handed to a tap. Valid only during the tap call. Interleaved samples are one run
// of frames × channels; otherwise the channels follow each other, frameLength samples each.
// `data` is null when the source could not give readable samples.
struct AudioBufferView
{
    AudioFormat format;
    const void* data = nullptr;
    quint32 frameLength = 0;
    // Capture time on the monotonic clock, when the source knows it.
    std::optional<quint64> hostTimeNs;
};

// One audio graph on the default input: an input node with one tap. A fresh one is made for
// every graph build and thrown away at teardown.
class AudioInput
{
public:
    using TapBlock = std::function<void(const AudioBufferView&)>;

    virtual ~AudioInput() = default;

    // The input node's output format; a rate ≤ 0 or no channels means there is no device.
    virtual AudioFormat inputFormat() = 0;
    // The block runs on the source's audio thread; it must neither block nor allocate. May be
    // refused (for instance when the device vanished between the format read and now).
    virtual tl::expected<void, QString> installTap(
        quint32 bufferFrames, const AudioFormat& format, TapBlock block)
        = 0;
    // After this returns the tap block is not running and never runs again.
    virtual void removeTap() = 0;
    virtual void prepare() = 0;
    virtual tl::expected<void, QString> start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Called when the graph's configuration changed (its device went away or the default input
    // moved); the graph has stopped by then. May run on any thread; an empty handler removes it.
    virtual void setConfigurationChangeHandler(std::function<void()> handler) = 0;

    // Makes a graph with the process's installed factory (a graph without a device when none).
    static std::shared_ptr<AudioInput> make();
    static void installFactory(std::function<std::shared_ptr<AudioInput>()> factory);
};

using AudioInputFactory = std::function<std::shared_ptr<AudioInput>()>;

} // namespace lumavert
