#pragma once

#include "platform/linux/PulseEventLoop.h"

#include <QByteArray>
#include <QString>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

// Dates the buffers a record stream hands over by their first frame: a record stream's latency
// runs from its oldest unread frame, which is the buffer just peeked; without timing, the
// buffer's length. The latency moves by a few milliseconds between the server's timing updates,
// and consumers line tracks up by these dates: none is earlier than the one before it.
// What the server last said of a record stream: the position (frames since the stream's start)
// its source had written up to, when it said so (monotonic) and the source's own latency then.
struct PulseRecordTiming
{
    quint64 measuredNs = 0;
    qint64 writtenFrames = 0;
    quint64 sourceLatencyNs = 0;
};

class PulseRecordDates
{
public:
    void reset()
    {
        m_last = 0;
        m_position = 0;
    }
    // Monotonic nanoseconds of the first frame of the `frames` at `rate` peeked from `stream`.
    quint64 date(pa_stream* stream, quint32 frames, quint32 rate);
    // The same for a buffer that arrived at `arrivalNs`, `latencyNs` after its first frame when
    // the stream's timing is known.
    quint64 date(quint64 arrivalNs, std::optional<quint64> latencyNs, quint32 frames, quint32 rate);

    // For a reader that may come a pace late: the date of the frame at the stream's position
    // (what advance() has counted), from the server's own measure of where its source was. The
    // latency libpulse reports counts the time its reply waited unread, a pace at worst; this
    // does not. Without a timing, or with one too old to hold (the stream was paused since), the
    // arrival less the `readable` frames' length.
    quint64 dateAtPosition(pa_stream* stream, quint32 readable, quint32 rate);
    quint64 dateAtPosition(
        quint64 arrivalNs, std::optional<PulseRecordTiming> timing, quint32 readable, quint32 rate);
    // The reader took `frames` off the stream, samples or a hole.
    void advance(quint64 frames) { m_position += frames; }
    // A timing that dates the next frames earlier than this before they arrived is stale.
    static constexpr quint64 staleNs = 2'000'000'000;

private:
    quint64 m_last = 0;
    quint64 m_position = 0;
};

// Hands over what a record stream holds as one buffer for each run of samples (a hole ends
// one), so the work on them is done once a wake-up, not once a fragment. Each run is dated by
// its first frame's position on the stream, however late the wake-up.
class PulseRecordBatch
{
public:
    // `take(data, frames, date)`; the data is valid only during the call.
    template<typename Take>
    void read(
        pa_stream* stream, PulseRecordDates& dates, quint32 frameBytes, quint32 rate, Take take);

private:
    std::vector<char> m_bytes;
};

// One connection to the PulseAudio (or PipeWire-Pulse) server on its own event thread, shared by
// the device list and the capture graphs. Every call here may block briefly for a round trip;
// none may be made from the connection's own thread.
class PulseConnection
{
public:
    // The process's connection, made on first use and made again after the server went away.
    static std::shared_ptr<PulseConnection> shared();
    // A connection of its own on a paced event thread (PulseEventLoop::paced): for long
    // recordings, whose buffers may wait `pace` without anyone noticing. Not for captures that
    // start on a key press.
    static std::shared_ptr<PulseConnection> paced(std::chrono::milliseconds pace);
    // A meeting's: its level meter steps ten times a second, so no buffer can be needed sooner.
    static constexpr std::chrono::milliseconds recordingPace { 100 };
    // Its buffers come in batches: readers gather them (PulseRecordBatch), once a wake-up
    // (whenSettled).
    bool isPaced() const { return m_paced; }
    // On the event thread, with the lock held: see PulseEventLoop::whenSettled.
    void whenSettled(const void* key, std::function<void()> work)
    {
        m_loop->whenSettled(key, std::move(work));
    }
    // With the lock held.
    void forgetSettled(const void* key) { m_loop->forgetSettled(key); }

    ~PulseConnection();

    // Connects when not connected; false when the server cannot be reached.
    bool ensureConnected();
    bool isConnected() const;
    // Connected, and told of the server's streams as they change.
    bool isSubscribed() const;

    // Each capture on the connection counts itself from its making to its end, off the event
    // thread. A paced connection lets the server go once the last one ends: the context's
    // memory pool keeps every page its streams filled (MiBs after a meeting) for as long as it
    // lives. The next capture connects again; the shared one stays, as dictation starts at once.
    void captureMade() { ++m_captures; }
    void captureEnded();

    pa_context* context() const { return m_context; }

    // Holds the event thread's lock, as every use of the context must.
    class Lock
    {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        PulseEventLoop* m_loop;
    };

    // With the lock held: waits until the operation is done (or the connection failed), then
    // releases it. False when it did not complete.
    bool await(pa_operation* operation);
    // Wakes whoever waits in await() or waitUntil(); for use in callbacks.
    void signal();
    // Without the lock held: connects, sends `request(context, callback, data)` (one of the
    // server's info queries) and waits for its answer, handing each `Info` of it to `take` on the
    // event thread. False when the server could not be reached or did not answer.
    template<typename Info, typename Request, typename Take>
    bool collect(Request request, Take take);
    // The server's default sink and source names (empty when there is none), asked afresh: the
    // cached name may lag behind a change made a moment ago. With the lock held; none when the
    // server did not answer.
    struct Defaults
    {
        QByteArray sink;
        QByteArray source;
    };
    std::optional<Defaults> askDefaults();
    // With the lock held: waits until `done` holds, at most `timeoutMs`. `done` is looked at
    // again each time a callback signals, so whatever it reads must be signalled when it changes.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs);

    // Observers run on the event thread with the lock held; they must not wait for the server.
    using ObserverId = int;
    // The server's default source changed to `name` (empty when there is none).
    ObserverId observeDefaultSource(std::function<void(const QString& name)> observer);
    // The server's default sink changed to `name` (empty when there is none).
    ObserverId observeDefaultSink(std::function<void(const QString& name)> observer);
    // A source appeared or went away.
    ObserverId observeSourceList(std::function<void()> observer);
    // A record stream appeared, went or changed (paused, resumed, moved), or the connection was
    // lost.
    ObserverId observeRecordStreams(std::function<void()> observer);
    void removeObserver(ObserverId id);

    // The default source's name as last seen; read with the lock held.
    QString defaultSourceName() const { return m_defaultSource; }

private:
    PulseConnection(std::unique_ptr<PulseEventLoop> loop, bool paced);
    bool connect();
    void disconnect();
    void requestServerInfo();

    static void contextState(pa_context* context, void* self);
    void recordStreamsChanged();
    static void subscription(
        pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self);
    static void serverInfo(pa_context* context, const pa_server_info* info, void* self);

    std::unique_ptr<PulseEventLoop> m_loop;
    bool m_paced = false;
    pa_context* m_context = nullptr;
    QString m_defaultSource;
    std::mutex m_connectMutex;
    std::atomic<int> m_captures { 0 };
    ObserverId m_nextObserver = 0;
    std::map<ObserverId, std::function<void(const QString&)>> m_defaultObservers;
    std::map<ObserverId, std::function<void()>> m_listObservers;
    std::map<ObserverId, std::function<void()>> m_recordObservers;
    // The server tells of its streams on this connection.
    bool m_subscribed = false;
    QString m_defaultSink;
    bool m_sinkSeen = false;
    std::map<ObserverId, std::function<void(const QString&)>> m_sinkObservers;
};

template<typename Take>
void PulseRecordBatch::read(
    pa_stream* stream, PulseRecordDates& dates, quint32 frameBytes, quint32 rate, Take take)
{
    quint64 date = 0;
    const auto handOver = [&] {
        if (m_bytes.empty())
            return;
        take(static_cast<const void*>(m_bytes.data()), quint32(m_bytes.size() / frameBytes), date);
        m_bytes.clear();
    };
    // Asked once: nothing arrives while this runs on the loop's thread, so what is left is
    // what was there less what was taken (each of libpulse's calls costs a system call).
    size_t readable = pa_stream_readable_size(stream);
    if (readable == size_t(-1))
        readable = 0;
    while (readable > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            break;
        if (!data) {
            handOver();
        } else {
            if (m_bytes.empty())
                date = dates.dateAtPosition(stream, quint32(readable / frameBytes), rate);
            const auto* begin = static_cast<const char*>(data);
            m_bytes.insert(m_bytes.end(), begin, begin + bytes);
        }
        dates.advance(bytes / frameBytes);
        pa_stream_drop(stream);
        readable -= std::min(readable, bytes);
    }
    handOver();
}

template<typename Info, typename Request, typename Take>
bool PulseConnection::collect(Request request, Take take)
{
    if (!ensureConnected())
        return false;
    Lock lock(*this);
    struct Query
    {
        PulseConnection* connection;
        Take* take;
    } query { this, &take };
    void (*callback)(pa_context*, const Info*, int, void*)
        = [](pa_context*, const Info* info, int eol, void* data) {
              auto* query = static_cast<Query*>(data);
              if (eol != 0 || !info) {
                  query->connection->signal();
                  return;
              }
              (*query->take)(*info);
          };
    return await(request(m_context, callback, &query));
}

} // namespace lumavert
