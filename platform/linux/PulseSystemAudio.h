#pragma once

#include "platform/SystemAudioTap.h"
#include "platform/linux/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <memory>
#include <mutex>

namespace lumavert {

// Call audio from the default sink's monitor: a record stream that leaves playback untouched.
class PulseSystemAudioTap final : public SystemAudioTap
{
public:
    explicit PulseSystemAudioTap(std::shared_ptr<PulseConnection> connection);
    ~PulseSystemAudioTap() override;

    tl::expected<void, Failure> start(Handler handler) override;
    void stop() override;

    // The monitor source the running stream records, for tests and logs.
    QByteArray monitorName() const;

private:
    static void streamRead(pa_stream* stream, size_t bytes, void* self);
    void readAll(pa_stream* stream);
    static void streamState(pa_stream* stream, void* self);
    void release();

    std::shared_ptr<PulseConnection> m_connection;
    pa_stream* m_stream = nullptr;
    Handler m_handler;
    PulseRecordDates m_dates;
    PulseRecordBatch m_batch;
    QByteArray m_monitor;
};

class PulseSystemAudio final : public SystemAudio
{
    Q_OBJECT
public:
    explicit PulseSystemAudio(
        std::shared_ptr<PulseConnection> connection = PulseConnection::shared());
    ~PulseSystemAudio() override;

    std::unique_ptr<SystemAudioTap> makeTap() override;

protected:
    // The default sink is followed from the first connection made while the server is reached.
    void connectNotify(const QMetaMethod& signal) override;

private:
    std::shared_ptr<PulseConnection> m_connection;
    std::mutex m_mutex;
    PulseConnection::ObserverId m_observer = 0;
};

} // namespace lumavert
