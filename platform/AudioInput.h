#pragma once

#include <QObject>
#include <QString>

#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// The shape of PCM samples as a capture source or a converter sees them.
struct AudioFormat
{
    // How one sample is stored.
    enum class SampleFormat {
        unknown,
        int16,
        int32,
        float32,
        float64,
    };

    double sampleRate = 0;
    quint32 channelCount = 0;
    SampleFormat sampleFormat = SampleFormat::int16;
    bool interleaved = true;

    bool operator==(const AudioFormat&) const = default;

    // Bytes of one sample of one channel; 0 for an unknown format.
    quint32 bytesPerSample() const;
    // "int16", "float32" …, for logs.
    const char* sampleFormatName() const;
    QString description() const;
};

// One buffer handed to a stream's callback. Valid only during the call. Interleaved samples are one
// run of frames × channels; otherwise the channels follow each other, frameLength samples each.
// `data` is null when the source could not give readable samples.
struct AudioBufferView
{
    AudioFormat format;
    const void* data = nullptr;
    quint32 frameLength = 0;
    // Capture time on the monotonic clock, when the source knows it.
    std::optional<quint64> hostTimeNs;
};

// One recording stream from the default input: opened with a format and a callback, then
// started and stopped. A fresh one is made for every capture graph and thrown away at teardown.
class AudioInput : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const AudioBufferView&)>;

    using QObject::QObject;
    ~AudioInput() override = default;

    // The format the default input delivers; a rate ≤ 0 or no channels means there is no device.
    virtual AudioFormat inputFormat() = 0;
    // Opens the stream in `format` (as read from inputFormat()) with buffers of about
    // `bufferFrames`, ready to start. The callback runs on the source's audio thread while the
    // stream runs; it must neither block nor allocate. May be refused (for instance when the
    // device vanished between the format read and now).
    virtual tl::expected<void, QString> open(
        const AudioFormat& format, quint32 bufferFrames, Callback callback)
        = 0;
    virtual tl::expected<void, QString> start() = 0;
    virtual void stop() = 0;
    // Stops and closes the stream. After this returns the callback is not running and never runs
    // again.
    virtual void close() = 0;
    virtual bool isRunning() const = 0;
    // From now on the shortest buffers the source can give: the end of a capture waits for the
    // buffer that holds its last moment. Nothing for a source whose buffers cannot change.
    virtual void shortenBuffers() { }

    // Makes a stream with the process's installed factory (one without a device when none).
    static std::shared_ptr<AudioInput> make();
    static void installFactory(std::function<std::shared_ptr<AudioInput>()> factory);
    // A stream for a long recording, from the factory installed for those, else as make(): its
    // buffers may come in batches, a few tens of milliseconds late.
    static std::shared_ptr<AudioInput> makeForRecording();
    static void installRecordingFactory(std::function<std::shared_ptr<AudioInput>()> factory);

signals:
    // The stream's configuration changed (its device went away or the default input moved); the
    // stream has stopped by then. Emitted on any thread, not the stream's audio thread: receivers
    // connect directly.
    void configurationChanged();
};

using AudioInputFactory = std::function<std::shared_ptr<AudioInput>()>;

} // namespace lumavert
