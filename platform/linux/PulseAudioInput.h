#pragma once

#include "platform/AudioInput.h"
#include "platform/linux/PulseConnection.h"

#include <atomic>
#include <mutex>

namespace lumavert {

// One recording stream on the server's default source, at 16 kHz mono 16-bit (the server
// converts). It reaches the server only between start and close, so an idle, prepared input is
// no recording. The stream is bound to the source that was the default when its format was read:
// when that source goes away or another becomes the default, the stream stops and announces a
// configuration change, and the capture engine builds a new one. Only one made shared announces.
class PulseAudioInput final : public AudioInput,
                              public std::enable_shared_from_this<PulseAudioInput>
{
    Q_OBJECT
public:
    explicit PulseAudioInput(
        std::shared_ptr<PulseConnection> connection = PulseConnection::shared());
    ~PulseAudioInput() override;

    AudioFormat inputFormat() override;
    tl::expected<void, QString> open(
        const AudioFormat& format, quint32 bufferFrames, Callback callback) override;
    tl::expected<void, QString> start() override;
    void stop() override;
    void close() override;
    bool isRunning() const override;
    void shortenBuffers() override;

    // The source this stream records from (empty before the format was read).
    QString sourceName() const;

    static AudioFormat captureFormat();

private:
    tl::expected<void, QString> connectStream(bool corked);
    void announceConfigurationChange();
    void releaseStream();

    static void streamRead(pa_stream* stream, size_t bytes, void* self);
    void readAll(pa_stream* stream);
    static void streamState(pa_stream* stream, void* self);

    std::shared_ptr<PulseConnection> m_connection;
    QString m_source;
    quint32 m_bufferFrames = 1024;
    // Touched on the event thread with its lock held, and by callers with the same lock.
    pa_stream* m_stream = nullptr;
    Callback m_callback;
    PulseRecordDates m_dates;
    PulseRecordBatch m_batch;
    bool m_connected = false;
    // The fragment is back at the asked size after the short first one.
    bool m_widened = true;
    std::atomic<bool> m_running { false };
    bool m_announced = false;
    PulseConnection::ObserverId m_defaultObserver = 0;
};

} // namespace lumavert
