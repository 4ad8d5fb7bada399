#include "platform/fake/FakeAudioInput.h"

namespace lumavert {

std::shared_ptr<FakeAudioSystem> FakeAudioSystem::create()
{
    return std::shared_ptr<FakeAudioSystem>(new FakeAudioSystem);
}

AudioInputFactory FakeAudioSystem::factory()
{
    std::weak_ptr<FakeAudioSystem> weak = shared_from_this();
    return [weak]() -> std::shared_ptr<AudioInput> {
        auto system = weak.lock();
        if (!system)
            return nullptr;
        auto input = std::make_shared<FakeAudioInput>(system, system->inputFormat());
        std::lock_guard lock(system->m_mutex);
        system->m_graphs.push_back(input);
        return input;
    };
}

void FakeAudioSystem::setInputFormat(const AudioFormat& format)
{
    std::lock_guard lock(m_mutex);
    m_format = format;
}

AudioFormat FakeAudioSystem::inputFormat() const
{
    std::lock_guard lock(m_mutex);
    return m_format;
}

void FakeAudioSystem::refuseOpens(int count, const QString& reason)
{
    std::lock_guard lock(m_mutex);
    m_refuseOpens = count;
    m_refuseReason = reason;
}

void FakeAudioSystem::failStarts(int count, const QString& reason)
{
    std::lock_guard lock(m_mutex);
    m_failStarts = count;
    m_failReason = reason;
}

std::shared_ptr<FakeAudioInput> FakeAudioSystem::newestGraph() const
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_graphs.rbegin(); it != m_graphs.rend(); ++it) {
        if (auto graph = it->lock())
            return graph;
    }
    return nullptr;
}

int FakeAudioSystem::graphsMade() const
{
    std::lock_guard lock(m_mutex);
    return int(m_graphs.size());
}

int FakeAudioSystem::openAttempts() const
{
    std::lock_guard lock(m_mutex);
    return m_openAttempts;
}

bool FakeAudioSystem::deliver(const AudioBufferView& buffer)
{
    auto graph = newestGraph();
    return graph && graph->deliver(buffer);
}

bool FakeAudioSystem::deliverInt16(
    const std::vector<qint16>& interleaved, double sampleRate, quint32 channels)
{
    const AudioBufferView view { { sampleRate, channels, AudioFormat::SampleFormat::int16, true },
        interleaved.data(), quint32(interleaved.size() / channels), std::nullopt };
    return deliver(view);
}

bool FakeAudioSystem::deliverFloat(
    const std::vector<float>& interleaved, double sampleRate, quint32 channels)
{
    const AudioBufferView view { { sampleRate, channels, AudioFormat::SampleFormat::float32, true },
        interleaved.data(), quint32(interleaved.size() / channels), std::nullopt };
    return deliver(view);
}

void FakeAudioSystem::changeConfiguration(bool stopGraph)
{
    if (auto graph = newestGraph())
        graph->changeConfiguration(stopGraph);
}

FakeAudioInput::FakeAudioInput(std::shared_ptr<FakeAudioSystem> system, AudioFormat format)
    : m_system(std::move(system))
    , m_format(format)
{
}

AudioFormat FakeAudioInput::inputFormat()
{
    return m_format;
}

tl::expected<void, QString> FakeAudioInput::open(const AudioFormat&, quint32, Callback callback)
{
    {
        std::lock_guard lock(m_system->m_mutex);
        ++m_system->m_openAttempts;
        if (m_system->m_refuseOpens > 0) {
            --m_system->m_refuseOpens;
            return tl::make_unexpected(m_system->m_refuseReason);
        }
    }
    std::lock_guard lock(m_mutex);
    m_callback = std::move(callback);
    return {};
}

void FakeAudioInput::close()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
    m_callback = {};
}

tl::expected<void, QString> FakeAudioInput::start()
{
    {
        std::lock_guard lock(m_system->m_mutex);
        if (m_system->m_failStarts > 0) {
            --m_system->m_failStarts;
            return tl::make_unexpected(m_system->m_failReason);
        }
    }
    std::lock_guard lock(m_mutex);
    m_running = true;
    ++m_starts;
    return {};
}

void FakeAudioInput::stop()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
}

bool FakeAudioInput::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool FakeAudioInput::deliver(const AudioBufferView& buffer)
{
    std::lock_guard lock(m_mutex);
    if (!m_running || !m_callback)
        return false;
    m_callback(buffer);
    return true;
}

void FakeAudioInput::changeConfiguration(bool stopGraph)
{
    {
        std::lock_guard lock(m_mutex);
        if (stopGraph)
            m_running = false;
    }
    // At once, on the calling thread.
    emit configurationChanged();
}

bool FakeAudioInput::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_callback);
}

int FakeAudioInput::starts() const
{
    std::lock_guard lock(m_mutex);
    return m_starts;
}

void FakeAudioInput::shortenBuffers()
{
    std::lock_guard lock(m_mutex);
    m_shortened = m_shortened || m_running;
}

bool FakeAudioInput::shortened() const
{
    std::lock_guard lock(m_mutex);
    return m_shortened;
}

} // namespace lumavert
