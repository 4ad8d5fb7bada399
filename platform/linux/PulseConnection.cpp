#include "platform/linux/PulseConnection.h"

#include <algorithm>
#include <chrono>

#include <ctime>

namespace lumavert {

quint64 PulseRecordDates::date(pa_stream* stream, quint32 frames, quint32 rate)
{
    pa_usec_t latency = 0;
    int negative = 0;
    const bool timed = pa_stream_get_latency(stream, &latency, &negative) == 0 && !negative;
    const auto arrival = quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
    return date(
        arrival, timed ? std::optional(quint64(latency) * 1000ull) : std::nullopt, frames, rate);
}

quint64 PulseRecordDates::date(
    quint64 arrivalNs, std::optional<quint64> latencyNs, quint32 frames, quint32 rate)
{
    const quint64 back = latencyNs.value_or(quint64(frames) * 1000000000ull / rate);
    m_last = std::max(m_last, arrivalNs > back ? arrivalNs - back : 0);
    return m_last;
}

quint64 PulseRecordDates::dateAtPosition(pa_stream* stream, quint32 readable, quint32 rate)
{
    const auto now = [](clockid_t clock) {
        timespec at {};
        clock_gettime(clock, &at);
        return qint64(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
    };
    const qint64 monotonic = now(CLOCK_MONOTONIC);
    const qint64 realtime = now(CLOCK_REALTIME);
    std::optional<PulseRecordTiming> timing;
    // The server's time of measure is wall-clock; the dates are monotonic.
    if (const pa_timing_info* info = pa_stream_get_timing_info(stream);
        info && !info->write_index_corrupt) {
        const qint64 measured = qint64(info->timestamp.tv_sec) * 1'000'000'000
            + qint64(info->timestamp.tv_usec) * 1000 - (realtime - monotonic);
        if (measured > 0) {
            const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
            const qint64 frameBytes = spec ? qint64(pa_frame_size(spec)) : 0;
            if (frameBytes > 0)
                timing = PulseRecordTiming { quint64(measured), info->write_index / frameBytes,
                    quint64(info->source_usec) * 1000 };
        }
    }
    return dateAtPosition(quint64(monotonic), timing, readable, rate);
}

quint64 PulseRecordDates::dateAtPosition(
    quint64 arrivalNs, std::optional<PulseRecordTiming> timing, quint32 readable, quint32 rate)
{
    const quint64 length = quint64(readable) * 1'000'000'000ull / rate;
    // The first readable frame was made at least its run's length before it arrived.
    const quint64 latest = arrivalNs > length ? arrivalNs - length : 0;
    quint64 dated = latest;
    if (timing) {
        const qint64 ahead = qint64(m_position) - timing->writtenFrames;
        const qint64 at = qint64(timing->measuredNs) - qint64(timing->sourceLatencyNs)
            + ahead * 1'000'000'000ll / qint64(rate);
        if (at + qint64(staleNs) >= qint64(latest))
            dated = quint64(std::clamp(at, qint64(0), qint64(latest)));
    }
    m_last = std::max(m_last, dated);
    return m_last;
}

std::shared_ptr<PulseConnection> PulseConnection::shared()
{
    static std::mutex mutex;
    static std::shared_ptr<PulseConnection> connection;
    std::lock_guard lock(mutex);
    if (!connection)
        connection.reset(
            new PulseConnection(PulseEventLoop::threaded("ai.lumavert.mac.pulse"), false));
    return connection;
}

std::shared_ptr<PulseConnection> PulseConnection::paced(std::chrono::milliseconds pace)
{
    return std::shared_ptr<PulseConnection>(
        new PulseConnection(PulseEventLoop::paced("lumavert.paced", pace), true));
}

PulseConnection::PulseConnection(std::unique_ptr<PulseEventLoop> loop, bool paced)
    : m_loop(std::move(loop))
    , m_paced(paced)
{
}

PulseConnection::~PulseConnection()
{
    if (!m_loop)
        return;
    {
        Lock lock(*this);
        disconnect();
    }
    m_loop.reset();
}

PulseConnection::Lock::Lock(const PulseConnection& connection)
    : m_loop(connection.m_loop.get())
{
    if (m_loop)
        m_loop->lock();
}

PulseConnection::Lock::~Lock()
{
    if (m_loop)
        m_loop->unlock();
}

bool PulseConnection::isConnected() const
{
    if (!m_loop)
        return false;
    Lock lock(*this);
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

bool PulseConnection::isSubscribed() const
{
    if (!m_loop)
        return false;
    Lock lock(*this);
    return m_subscribed && m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

bool PulseConnection::ensureConnected()
{
    if (!m_loop || m_loop->inThread())
        return false;
    std::lock_guard connecting(m_connectMutex);
    Lock lock(*this);
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    disconnect();
    return connect();
}

void PulseConnection::captureEnded()
{
    if (--m_captures > 0 || !m_paced || !m_loop || m_loop->inThread())
        return;
    std::lock_guard connecting(m_connectMutex);
    Lock lock(*this);
    // A capture made meanwhile keeps it.
    if (m_captures == 0)
        disconnect();
}

bool PulseConnection::connect()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Lumavert");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "ai.lumavert.mac");
    m_context = pa_context_new_with_proplist(m_loop->api(), "Lumavert", properties);
    pa_proplist_free(properties);
    if (!m_context)
        return false;
    pa_context_set_state_callback(m_context, &PulseConnection::contextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        disconnect();
        return false;
    }
    const bool ready = waitUntil(
        [this] {
            const auto state = pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        3000);
    if (!ready || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        disconnect();
        return false;
    }
    pa_context_set_subscribe_callback(m_context, &PulseConnection::subscription, this);
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE
        | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_SERVER);
    m_subscribed = await(pa_context_subscribe(
        m_context, mask,
        [](pa_context*, int, void* self) { static_cast<PulseConnection*>(self)->signal(); }, this));
    // Learn the present default, so that only real changes are announced.
    pa_operation* operation = pa_context_get_server_info(
        m_context,
        [](pa_context*, const pa_server_info* info, void* self) {
            auto* connection = static_cast<PulseConnection*>(self);
            if (info) {
                connection->m_defaultSource
                    = QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
                connection->m_defaultSink
                    = QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
                connection->m_sinkSeen = true;
            }
            connection->signal();
        },
        this);
    await(operation);
    return true;
}

void PulseConnection::disconnect()
{
    if (!m_context)
        return;
    m_subscribed = false;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void PulseConnection::signal()
{
    m_loop->signal();
}

bool PulseConnection::await(pa_operation* operation)
{
    if (!operation)
        return false;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
            pa_operation_cancel(operation);
            break;
        }
        m_loop->wait();
    }
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

std::optional<PulseConnection::Defaults> PulseConnection::askDefaults()
{
    struct Query
    {
        PulseConnection* connection;
        std::optional<Defaults> defaults;
    } query { this, {} };
    const bool answered = await(pa_context_get_server_info(
        m_context,
        [](pa_context*, const pa_server_info* server, void* data) {
            auto* query = static_cast<Query*>(data);
            if (server)
                query->defaults = Defaults {
                    QByteArray(server->default_sink_name ? server->default_sink_name : ""),
                    QByteArray(server->default_source_name ? server->default_source_name : ""),
                };
            query->connection->signal();
        },
        &query));
    if (!answered)
        return std::nullopt;
    return query.defaults;
}

bool PulseConnection::waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    // Woken by the callbacks that signal, not by a poll: a poll's sleep lands in every start of
    // a stream. A timer on the event thread wakes the wait once more at the deadline.
    struct Deadline
    {
        PulseConnection* connection;
        bool expired = false;
    } deadline { this };
    pa_mainloop_api* api = m_loop->api();
    timeval at {};
    pa_timeval_add(pa_gettimeofday(&at), pa_usec_t(std::max(0, timeoutMs)) * PA_USEC_PER_MSEC);
    pa_time_event* timer = api->time_new(
        api, &at,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* waiting = static_cast<Deadline*>(data);
            waiting->expired = true;
            waiting->connection->signal();
        },
        &deadline);
    if (!timer)
        return false;
    bool met = done();
    while (!met && !deadline.expired) {
        m_loop->wait();
        met = done();
    }
    api->time_free(timer);
    return met;
}

PulseConnection::ObserverId PulseConnection::observeDefaultSource(
    std::function<void(const QString&)> observer)
{
    Lock lock(*this);
    const ObserverId id = ++m_nextObserver;
    m_defaultObservers.emplace(id, std::move(observer));
    return id;
}

PulseConnection::ObserverId PulseConnection::observeDefaultSink(
    std::function<void(const QString&)> observer)
{
    Lock lock(*this);
    const ObserverId id = ++m_nextObserver;
    m_sinkObservers.emplace(id, std::move(observer));
    return id;
}

PulseConnection::ObserverId PulseConnection::observeSourceList(std::function<void()> observer)
{
    Lock lock(*this);
    const ObserverId id = ++m_nextObserver;
    m_listObservers.emplace(id, std::move(observer));
    return id;
}

PulseConnection::ObserverId PulseConnection::observeRecordStreams(std::function<void()> observer)
{
    Lock lock(*this);
    const ObserverId id = ++m_nextObserver;
    m_recordObservers.emplace(id, std::move(observer));
    return id;
}

void PulseConnection::removeObserver(ObserverId id)
{
    Lock lock(*this);
    m_defaultObservers.erase(id);
    m_listObservers.erase(id);
    m_sinkObservers.erase(id);
    m_recordObservers.erase(id);
}

void PulseConnection::contextState(pa_context* context, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    // Whoever waits for the streams' news learns that none will come until a reconnect; a
    // failed attempt to connect is no news (told, a watcher would try again at once).
    if (connection->m_subscribed && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
        connection->m_subscribed = false;
        connection->recordStreamsChanged();
    }
    connection->signal();
}

void PulseConnection::recordStreamsChanged()
{
    // Copied: an observer may remove itself.
    const auto observers = m_recordObservers;
    for (const auto& [id, observer] : observers)
        observer();
}

void PulseConnection::subscription(
    pa_context*, pa_subscription_event_type_t type, uint32_t, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE
        && (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE)) {
        for (const auto& [id, observer] : connection->m_listObservers)
            observer();
    }
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT)
        connection->recordStreamsChanged();
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER)
        connection->requestServerInfo();
}

void PulseConnection::requestServerInfo()
{
    if (pa_operation* operation
        = pa_context_get_server_info(m_context, &PulseConnection::serverInfo, this))
        pa_operation_unref(operation);
}

void PulseConnection::serverInfo(pa_context*, const pa_server_info* info, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    if (!info)
        return;
    const QString sink = QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
    if (sink != connection->m_defaultSink) {
        const bool first = !connection->m_sinkSeen;
        connection->m_sinkSeen = true;
        connection->m_defaultSink = sink;
        // The first answer is what was already there, not a change.
        if (!first) {
            const auto observers = connection->m_sinkObservers;
            for (const auto& [id, observer] : observers)
                observer(sink);
        }
    }
    const QString name
        = QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
    if (name == connection->m_defaultSource)
        return;
    connection->m_defaultSource = name;
    // Copied: an observer may remove itself.
    const auto observers = connection->m_defaultObservers;
    for (const auto& [id, observer] : observers)
        observer(name);
}

} // namespace lumavert
