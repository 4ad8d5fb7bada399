#include "core/input/AudioCaptureEngine.h"

#include "base/Log.h"
#include "core/input/AudioInputDevices.h"
#include "core/input/AudioLevelCurve.h"

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace lumavert {
namespace {

using SampleFormat = AudioFormat::SampleFormat;

constexpr double kTargetRate = 16000;
// Enough for a 20 ms stereo float buffer at 48 kHz; a larger one grows its slot once.
constexpr size_t kSlotBytes = 8192;

quint64 monotonicNs()
{
    return quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

double msSince(quint64 startNs, quint64 nowNs)
{
    return nowNs > startNs ? double(nowNs - startNs) / 1e6 : 0.0;
}

// RMS of channel 0; nothing for an empty buffer or a sample format other than float or 16-bit.
std::optional<float> rmsOf(const AudioBufferView& buffer)
{
    const AudioFormat& format = buffer.format;
    if (buffer.frameLength == 0 || !buffer.data || format.channelCount == 0)
        return std::nullopt;
    const size_t stride = format.interleaved ? format.channelCount : 1;
    double sum = 0;
    if (format.sampleFormat == SampleFormat::float32) {
        const auto* samples = static_cast<const float*>(buffer.data);
        for (quint32 i = 0; i < buffer.frameLength; ++i) {
            const double value = samples[i * stride];
            sum += value * value;
        }
    } else if (format.sampleFormat == SampleFormat::int16) {
        const auto* samples = static_cast<const qint16*>(buffer.data);
        for (quint32 i = 0; i < buffer.frameLength; ++i) {
            const double value = samples[i * stride] / 32768.0;
            sum += value * value;
        }
    } else {
        return std::nullopt;
    }
    return float(std::sqrt(sum / buffer.frameLength));
}

float peakMagnitude(const AudioBufferView& buffer)
{
    const AudioFormat& format = buffer.format;
    if (buffer.frameLength == 0 || format.channelCount == 0)
        return 0;
    if (!buffer.data)
        return 1;
    const size_t count = size_t(buffer.frameLength) * format.channelCount;
    switch (format.sampleFormat) {
    case SampleFormat::float32: {
        const auto* samples = static_cast<const float*>(buffer.data);
        float peak = 0;
        for (size_t i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(samples[i]));
        return peak;
    }
    case SampleFormat::float64: {
        const auto* samples = static_cast<const double*>(buffer.data);
        double peak = 0;
        for (size_t i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(samples[i]));
        return float(peak);
    }
    case SampleFormat::int16: {
        const auto* samples = static_cast<const qint16*>(buffer.data);
        return std::any_of(samples, samples + count, [](qint16 s) { return s != 0; }) ? 1.0f : 0.0f;
    }
    case SampleFormat::int32: {
        const auto* samples = static_cast<const qint32*>(buffer.data);
        return std::any_of(samples, samples + count, [](qint32 s) { return s != 0; }) ? 1.0f : 0.0f;
    }
    case SampleFormat::unknown:
        break;
    }
    return 1;
}

tl::expected<void, QString> openCatchingException(
    AudioInput& input, const AudioFormat& format, quint32 frames, AudioInput::Callback callback)
{
    // A backend may throw instead of answering; that is a refusal like any other.
    try {
        return input.open(format, frames, std::move(callback));
    } catch (const std::exception& exception) {
        return tl::make_unexpected(QString::fromUtf8(exception.what()));
    } catch (...) {
        return tl::make_unexpected(QString());
    }
}

QString deviceText(std::optional<quint32> device)
{
    return device ? QString::number(*device) : QStringLiteral("default");
}

} // namespace

// Single producer (the tap thread of the current graph), single consumer (the write queue).
struct AudioCaptureEngine::TapRing
{
    struct Slot
    {
        AudioFormat format;
        quint32 frames = 0;
        quint64 hostNs = 0;
        bool hasData = false;
        // kSlotBytes of the ring's block, or `larger` once a buffer did not fit.
        std::byte* data = nullptr;
        size_t capacity = 0;
        std::vector<std::byte> larger;
    };

    // The block is left as the allocator gives it: a page costs memory only once a capture has
    // written to it, so a spare engine waiting for the next dictation holds none.
    TapRing()
        : m_slots(AudioCaptureEngine::tapRingBuffers)
        , m_block(new std::byte[AudioCaptureEngine::tapRingBuffers * kSlotBytes])
    {
        for (size_t i = 0; i < m_slots.size(); ++i) {
            m_slots[i].data = m_block.get() + i * kSlotBytes;
            m_slots[i].capacity = kSlotBytes;
        }
    }

    bool push(const AudioBufferView& buffer, quint64 hostNs)
    {
        const size_t head = m_head.load(std::memory_order_relaxed);
        if (head - m_tail.load(std::memory_order_acquire) >= m_slots.size()) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        Slot& slot = m_slots[head % m_slots.size()];
        slot.format = buffer.format;
        slot.frames = buffer.frameLength;
        slot.hostNs = hostNs;
        slot.hasData = buffer.data != nullptr;
        const size_t bytes = slot.hasData ? size_t(buffer.frameLength) * buffer.format.channelCount
                * buffer.format.bytesPerSample()
                                          : 0;
        if (bytes > slot.capacity) {
            slot.larger.resize(bytes);
            slot.data = slot.larger.data();
            slot.capacity = bytes;
        }
        if (bytes > 0)
            std::memcpy(slot.data, buffer.data, bytes);
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    Slot* front()
    {
        const size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail == m_head.load(std::memory_order_acquire))
            return nullptr;
        return &m_slots[tail % m_slots.size()];
    }

    void pop()
    {
        m_tail.store(m_tail.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    int takeDropped() { return m_dropped.exchange(0, std::memory_order_relaxed); }

    std::vector<Slot> m_slots;
    std::unique_ptr<std::byte[]> m_block;
    std::atomic<size_t> m_head { 0 };
    std::atomic<size_t> m_tail { 0 };
    std::atomic<int> m_dropped { 0 };
};

AudioCaptureEngine::AudioCaptureEngine()
    : AudioCaptureEngine(Dependencies {})
{
}

AudioCaptureEngine::AudioCaptureEngine(Dependencies dependencies)
    : m_targetFormat { kTargetRate, 1, SampleFormat::int16, true }
    , m_makeInput(std::move(dependencies.makeInput))
    , m_devices(std::move(dependencies.devices))
    , m_clock(dependencies.clock ? dependencies.clock : &Clock::system())
    , m_pause(std::move(dependencies.pause))
    , m_openWriter(std::move(dependencies.openWriter))
    , m_levelHistory(levelHistoryLimit)
    , m_ring(std::make_unique<TapRing>())
{
    if (!m_makeInput)
        m_makeInput = [] { return AudioInput::make(); };
    if (!m_devices)
        m_devices = AudioDevices::current();
    if (!m_pause)
        m_pause = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
    if (!m_openWriter)
        m_openWriter = [](const QString& path, const AudioFormat& format) {
            return CAFWriter::open(path, format);
        };
    m_bellThread = std::thread([this] { bellLoop(); });
}

AudioCaptureEngine::~AudioCaptureEngine()
{
    m_stopping = true;
    {
        std::lock_guard graph(m_graphMutex);
        teardown();
    }
    m_bellQuit = true;
    ringBell();
    m_bellThread.join();
    m_queue.waitForDone();
    // A rebuild that was under way when the engine began to go may have left a graph.
    std::lock_guard graph(m_graphMutex);
    teardown();
}

quint32 AudioCaptureEngine::tapBufferFrames(double sampleRate)
{
    return std::max(quint32(1), quint32(sampleRate * tapBufferDuration.count() / 1000.0));
}

QString AudioCaptureEngine::inputKindLabel()
{
    return inputKindLabel(*AudioDevices::current());
}

QString AudioCaptureEngine::inputKindLabel(AudioDevices& devices)
{
    const auto id = devices.defaultInputDevice();
    if (!id || *id == 0)
        return QStringLiteral("no-device");
    const auto device = devices.device(*id);
    if (!device || !device->transport)
        return QStringLiteral("unknown");
    using enum AudioTransport;
    switch (*device->transport) {
    case builtIn:
        return QStringLiteral("built-in");
    case bluetooth:
        return QStringLiteral("bluetooth");
    case bluetoothLE:
        return QStringLiteral("bluetooth-le");
    case usb:
        return QStringLiteral("usb");
    case thunderbolt:
        return QStringLiteral("thunderbolt");
    case network:
        return QStringLiteral("airplay");
    case phoneWired:
    case phoneWireless:
        return QStringLiteral("continuity");
    case displayPort:
    case hdmi:
        return QStringLiteral("display");
    case aggregate:
        return QStringLiteral("aggregate");
    case virtualDevice:
        return QStringLiteral("virtual");
    default:
        return QStringLiteral("other");
    }
}

std::shared_ptr<AudioInput> AudioCaptureEngine::currentInput() const
{
    std::lock_guard lock(m_inputMutex);
    return m_input;
}

void AudioCaptureEngine::setInput(std::shared_ptr<AudioInput> input)
{
    std::lock_guard lock(m_inputMutex);
    m_input = std::move(input);
}

std::optional<quint32> AudioCaptureEngine::defaultDevice() const
{
    return AudioInputDevices::currentDefaultID(*m_devices);
}

QString AudioCaptureEngine::defaultDeviceName() const
{
    return AudioInputDevices::currentDefaultName(*m_devices).value_or(QStringLiteral("unknown"));
}

tl::expected<void, CaptureError> AudioCaptureEngine::buildGraph(
    const QString& reason, bool startEngine, bool isRetry)
{
    std::lock_guard graph(m_graphMutex);
    const quint64 began = monotonicNs();
    teardown();

    auto input = m_makeInput();
    setInput(input);
    if (!input)
        return tl::make_unexpected(CaptureError::noInputDevice());
    const AudioFormat format = input->inputFormat();
    if (!(format.sampleRate > 0) || format.channelCount == 0)
        return tl::make_unexpected(CaptureError::noInputDevice());

    std::shared_ptr<AudioConverter> converter = AudioConverter::make(format, m_targetFormat);
    if (!converter)
        return tl::make_unexpected(CaptureError::converterUnavailable());
    {
        std::lock_guard lock(m_converterMutex);
        m_converter = std::move(converter);
    }

    auto tap = openCatchingException(*input, format, tapBufferFrames(format.sampleRate),
        [this](const AudioBufferView& buffer) { handleTapBuffer(buffer); });
    if (!tap) {
        const QString description = tap.error().isEmpty() ? QStringLiteral("unknown") : tap.error();
        if (isRetry)
            return tl::make_unexpected(CaptureError::engineStart(
                QStringLiteral("microphone refused the tap: ") + description));
        qCCritical(Log::audio(),
            "AudioCaptureEngine: tap refused (%s) — rebuilding once on a fresh engine",
            qUtf8Printable(description));
        teardown();
        m_pause(tapRetryPause);
        return buildGraph(reason + QStringLiteral(", retry"), startEngine, true);
    }

    if (startEngine) {
        // Observed before it runs, so that a change right after the start is not missed.
        observeConfigurationChanges(input);
        auto started = input->start();
        if (!started) {
            stopObserving(input);
            return tl::make_unexpected(CaptureError::engineStart(started.error()));
        }
        std::optional<quint32> device;
        {
            std::lock_guard lock(m_stateMutex);
            device = m_sessionDevice;
        }
        qCInfo(Log::audio(), "AudioCaptureEngine: engine running (%s; hw=%ldHz/%uch, device=%s)",
            qUtf8Printable(reason), long(format.sampleRate), format.channelCount,
            qUtf8Printable(deviceText(device)));
    } else {
        qCInfo(Log::audio(), "AudioCaptureEngine: graph prepared in %.1fms (%s, not started)",
            msSince(began, monotonicNs()), qUtf8Printable(reason));
    }
    return {};
}

void AudioCaptureEngine::teardown(bool keepConverter)
{
    std::lock_guard graph(m_graphMutex);
    resumeTailWaiter();
    std::shared_ptr<AudioInput> input;
    {
        std::lock_guard lock(m_inputMutex);
        input = std::move(m_input);
    }
    if (input) {
        QObject::disconnect(input.get(), &AudioInput::configurationChanged, nullptr, nullptr);
        input->close();
    }
    m_observing = false;
    if (!keepConverter) {
        std::lock_guard lock(m_converterMutex);
        m_converter.reset();
    }
    m_prewarmedDevice.reset();
    m_isPrewarmed = false;
}

void AudioCaptureEngine::observeConfigurationChanges(const std::shared_ptr<AudioInput>& input)
{
    // The graph is this engine's alone, so one receiver at a time; direct, as the receiver only
    // queues the rebuild.
    QObject::disconnect(input.get(), &AudioInput::configurationChanged, nullptr, nullptr);
    QObject::connect(
        input.get(), &AudioInput::configurationChanged, input.get(),
        [this] { configurationChanged(); }, Qt::DirectConnection);
    m_observing = true;
}

void AudioCaptureEngine::stopObserving(const std::shared_ptr<AudioInput>& input)
{
    QObject::disconnect(input.get(), &AudioInput::configurationChanged, nullptr, nullptr);
    m_observing = false;
}

void AudioCaptureEngine::prewarm()
{
    std::lock_guard graph(m_graphMutex);
    if (m_isPrewarmed)
        return;
    auto built = buildGraph(QStringLiteral("prewarm"), false, false);
    if (!built) {
        qCInfo(Log::audio(), "prewarm skipped: %s", qUtf8Printable(built.error().description()));
        teardown();
        return;
    }
    m_isPrewarmed = true;
    m_prewarmedDevice = defaultDevice();
}

void AudioCaptureEngine::resetCaptureLocked()
{
    m_pcmSink = {};
    m_framesWritten = 0;
    m_stopped = false;
    m_gapMarkers.clear();
    m_startedAt = m_clock->now();
    m_writtenPeakLevel = 0;
    m_writtenPeakDidRun = false;
    m_firstBufferLogged = false;
    m_droppedBuffers = 0;
    m_result.reset();
}

void AudioCaptureEngine::resetMeters(quint64 startedNs)
{
    m_stopping = false;
    m_peakLevel = 0;
    m_levelCount = 0;
    m_meteringDidRun = false;
    m_expectingOwnSwitch = false;
    m_startedClockNs = qint64(startedNs);
}

tl::expected<void, CaptureError> AudioCaptureEngine::runGraph(
    std::optional<quint32> device, const QString& reason)
{
    std::lock_guard graph(m_graphMutex);
    auto input = currentInput();
    if (m_isPrewarmed && input && m_prewarmedDevice == device) {
        m_isPrewarmed = false;
        observeConfigurationChanges(input);
        auto started = input->start();
        if (started) {
            qCInfo(Log::audio(), "AudioCaptureEngine: engine running (warm start)");
            return {};
        }
        qCInfo(Log::audio(), "warm start failed — rebuilding: %s", qUtf8Printable(started.error()));
        teardown();
    }
    m_isPrewarmed = false;
    return buildGraph(reason, true, false);
}

tl::expected<void, AudioCaptureEngine::CaptureError> AudioCaptureEngine::preroll()
{
    std::lock_guard graph(m_graphMutex);
    if (isPrerolling())
        return {};
    const quint64 began = monotonicNs();
    const auto device = defaultDevice();
    {
        std::lock_guard lock(m_stateMutex);
        resetCaptureLocked();
        m_writer.reset();
        m_sessionDevice = device;
        m_rebuildCount = 0;
        m_prerolling = true;
        m_prerolled.clear();
        m_prerolledUntilNs = 0;
    }
    resetMeters(began);
    armSilence(std::nullopt);
    auto running = runGraph(device, QStringLiteral("pre-roll"));
    if (!running) {
        {
            std::lock_guard lock(m_stateMutex);
            m_prerolling = false;
        }
        teardown();
        return running;
    }
    qCInfo(Log::audio(), "pre-roll: microphone open in %.1fms on %s", msSince(began, monotonicNs()),
        qUtf8Printable(defaultDeviceName()));
    return {};
}

void AudioCaptureEngine::dropPreroll()
{
    {
        std::lock_guard lock(m_stateMutex);
        if (!m_prerolling)
            return;
        m_prerolling = false;
    }
    {
        std::lock_guard graph(m_graphMutex);
        teardown();
    }
    // What the tap handed over before the close is thrown away before any later capture runs.
    m_queue.sync([this] {
        drainRing();
        std::lock_guard lock(m_stateMutex);
        std::vector<qint16>().swap(m_prerolled);
        m_prerolledUntilNs = 0;
    });
    qCInfo(Log::audio(), "pre-roll dropped: microphone closed, nothing kept");
}

bool AudioCaptureEngine::isPrerolling() const
{
    std::lock_guard lock(m_stateMutex);
    return m_prerolling;
}

tl::expected<void, CaptureStartError> AudioCaptureEngine::start(
    const QString& path, PcmSink pcmSink)
{
    const quint64 began = monotonicNs();
    const bool prerolled = isPrerolling();
    {
        std::lock_guard lock(m_stateMutex);
        if (!prerolled)
            resetCaptureLocked();
        m_pcmSink = std::move(pcmSink);
    }
    if (!prerolled)
        resetMeters(began);

    auto logStart = [&] {
        qCInfo(Log::audio(), "capture start: %.1fms on %s", msSince(began, monotonicNs()),
            qUtf8Printable(defaultDeviceName()));
    };

    auto opened = m_openWriter(path, m_targetFormat);
    if (!opened) {
        logStart();
        dropPreroll();
        return tl::make_unexpected(CaptureStartError(opened.error()));
    }
    const std::shared_ptr<CAFWriter> writer(std::move(*opened));

    const auto session = defaultDevice();
    bool continues = false;
    if (prerolled) {
        std::lock_guard graph(m_graphMutex);
        const auto input = currentInput();
        std::lock_guard lock(m_stateMutex);
        continues = input && input->isRunning() && m_sessionDevice == session;
    }
    if (prerolled) {
        // Through the write queue, so that the pre-rolled audio comes before what follows it.
        m_queue.async([this, writer] { adoptPreroll(writer); });
    } else {
        std::lock_guard lock(m_stateMutex);
        m_writer = writer;
    }
    if (!continues) {
        {
            std::lock_guard lock(m_stateMutex);
            m_sessionDevice = session;
            m_rebuildCount = 0;
        }
        // Armed once the stream runs: the device's transport is one more query to the sound
        // server, and the silence window is seconds long. Until then no detector of an earlier
        // capture holds.
        armSilence(std::nullopt);
        if (prerolled) {
            // The default input moved since the pre-roll began: what it heard is written
            // before its graph makes way for one on the new device.
            {
                std::lock_guard graph(m_graphMutex);
                teardown(true);
            }
            m_queue.sync([this] { drainRing(); });
        }
        auto built = runGraph(session, QStringLiteral("start"));
        if (!built) {
            logStart();
            return tl::make_unexpected(CaptureStartError(built.error()));
        }
    }
    armSilence(session);
    logStart();
    return {};
}

void AudioCaptureEngine::armSilence(std::optional<quint32> device)
{
    if (!device) {
        m_silenceWindow = 0;
        m_silenceDevice = -1;
    } else {
        m_silenceWindow
            = DigitalSilence::windowFor(AudioInputDevices::transport(*m_devices, *device));
        m_silenceDevice = qint64(*device);
    }
    m_silenceGeneration.fetch_add(1, std::memory_order_release);
}

void AudioCaptureEngine::handleTapBuffer(const AudioBufferView& buffer)
{
    const quint64 hostNs = buffer.hostTimeNs.value_or(monotonicNs());
    meter(buffer);
    m_ring->push(buffer, hostNs);
    ringBell();
}

void AudioCaptureEngine::meter(const AudioBufferView& buffer)
{
    const auto rms = rmsOf(buffer);
    if (!rms) {
        if (!m_meteringBlindReported.exchange(true))
            qCCritical(Log::audio(),
                "level metering blind: unreadable buffer format %s — falling back to the "
                "written-peak measurement",
                qUtf8Printable(buffer.format.description()));
        return;
    }
    checkDigitalSilence(
        peakMagnitude(buffer), double(buffer.frameLength) / buffer.format.sampleRate);
    const float level = AudioLevelCurve::level(*rms);
    if (level > m_peakLevel.load(std::memory_order_relaxed))
        m_peakLevel.store(level, std::memory_order_relaxed);
    const int count = m_levelCount.load(std::memory_order_relaxed);
    if (count < levelHistoryLimit) {
        m_levelHistory[size_t(count)] = level;
        m_levelCount.store(count + 1, std::memory_order_release);
    }
    m_meteringDidRun.store(true, std::memory_order_release);
    if (onLevel)
        onLevel(level);
}

void AudioCaptureEngine::checkDigitalSilence(float peak, double seconds)
{
    const quint64 generation = m_silenceGeneration.load(std::memory_order_acquire);
    if (generation != m_tapSilenceGeneration) {
        m_tapSilenceGeneration = generation;
        const double window = m_silenceWindow.load();
        m_tapSilence
            = window > 0 ? std::optional<DigitalSilence>(DigitalSilence(window)) : std::nullopt;
    }
    if (!m_tapSilence || !m_tapSilence->ingest(peak, seconds))
        return;
    // The application is expected to switch the default input itself now.
    m_expectingOwnSwitch = true;
    const qint64 device = m_silenceDevice.load();
    if (device < 0)
        return;
    qCCritical(Log::audio(), "AudioCaptureEngine: device %u sent only zeros", quint32(device));
    if (onSilentInput)
        onSilentInput(quint32(device));
}

void AudioCaptureEngine::ringBell()
{
    m_bell.fetch_add(1, std::memory_order_release);
    m_bell.notify_one();
}

void AudioCaptureEngine::bellLoop()
{
    for (;;) {
        m_bell.wait(0, std::memory_order_acquire);
        if (m_bellQuit)
            return;
        m_bell.exchange(0, std::memory_order_acq_rel);
        m_queue.async([this] { drainRing(); });
    }
}

void AudioCaptureEngine::drainRing()
{
    while (TapRing::Slot* slot = m_ring->front()) {
        const AudioBufferView view { slot->format, slot->hasData ? slot->data : nullptr,
            slot->frames, slot->hostNs };
        logFirstBuffer(slot->format, slot->frames, slot->hostNs);
        convertAndWrite(view, slot->hostNs);
        m_ring->pop();
    }
    if (const int dropped = m_ring->takeDropped()) {
        qCCritical(Log::audio(), "AudioCaptureEngine: %d tap buffers dropped — write queue behind",
            dropped);
        std::lock_guard lock(m_stateMutex);
        m_droppedBuffers += dropped;
    }
}

void AudioCaptureEngine::logFirstBuffer(const AudioFormat& format, quint32 frames, quint64 hostNs)
{
    {
        std::lock_guard lock(m_stateMutex);
        if (m_firstBufferLogged)
            return;
        m_firstBufferLogged = true;
    }
    const qint64 started = m_startedClockNs.load();
    if (started == 0)
        return;
    qCInfo(Log::audio(),
        "first buffer: %.1fms after start on %s [%s] — tap %ldHz/%uch/%s%s, %u frames",
        msSince(quint64(started), hostNs), qUtf8Printable(defaultDeviceName()),
        qUtf8Printable(inputKindLabel(*m_devices)), long(format.sampleRate), format.channelCount,
        format.sampleFormatName(), format.interleaved ? "/interleaved" : "", frames);
}

void AudioCaptureEngine::convertAndWrite(const AudioBufferView& buffer, quint64 hostNs)
{
    std::shared_ptr<AudioConverter> converter;
    {
        std::lock_guard lock(m_converterMutex);
        converter = m_converter;
    }
    std::shared_ptr<CAFWriter> writer;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_stopped || (!m_writer && !m_prerolling))
            return;
        writer = m_writer;
    }
    if (!converter)
        return;

    if (!(converter->inputFormat() == buffer.format)) {
        converter = AudioConverter::make(buffer.format, m_targetFormat);
        if (!converter)
            return;
        qCInfo(Log::audio(),
            "AudioCaptureEngine: input format changed to %ldHz/%uch — converter rebuilt",
            long(buffer.format.sampleRate), buffer.format.channelCount);
        std::lock_guard lock(m_converterMutex);
        m_converter = converter;
    }

    const auto capacity
        = quint32(double(buffer.frameLength) * (kTargetRate / buffer.format.sampleRate)) + 64;
    if (m_output.size() < capacity)
        m_output.resize(capacity);
    auto converted = converter->convert(buffer, m_output.data(), capacity);
    if (!converted) {
        qCCritical(Log::audio(), "AudioCaptureEngine: convert failed: %s",
            qUtf8Printable(converted.error()));
        return;
    }
    const quint32 frames = *converted;
    if (frames == 0)
        return;

    if (!writer) {
        keepPrerolled(m_output.data(), frames, hostNs);
        return;
    }
    writeConverted(*writer, m_output.data(), frames, hostNs);
}

void AudioCaptureEngine::writeConverted(
    CAFWriter& writer, const qint16* samples, quint32 frames, quint64 hostNs)
{
    measureWrittenPeak(samples, frames);
    auto written = writer.write(samples, frames);
    if (!written) {
        qCCritical(Log::audio(), "AudioCaptureEngine: CAF write failed: %s",
            qUtf8Printable(written.error().description));
        bool report = false;
        {
            std::lock_guard lock(m_stateMutex);
            ++m_consecutiveWriteFailures;
            if (m_consecutiveWriteFailures >= writeFailureLimit && !m_writeFailureReported) {
                m_writeFailureReported = true;
                report = true;
            }
        }
        if (report && onWriteFailure)
            onWriteFailure();
        return;
    }

    qint64 previous;
    PcmSink sink;
    {
        std::lock_guard lock(m_stateMutex);
        previous = m_framesWritten;
        m_framesWritten += frames;
        m_consecutiveWriteFailures = 0;
        sink = m_pcmSink;
    }
    if (previous == 0 && onFirstAudio)
        onFirstAudio(hostNs);
    resumeTailWaiter(hostNs + quint64(frames) * 1000000000ull / quint64(kTargetRate));
    if (sink)
        sink(QByteArray(reinterpret_cast<const char*>(samples), qsizetype(frames) * 2));
}

void AudioCaptureEngine::keepPrerolled(const qint16* samples, quint32 frames, quint64 hostNs)
{
    const auto limit = size_t(kTargetRate * double(prerollLimit.count()) / 1000.0);
    std::lock_guard lock(m_stateMutex);
    if (!m_prerolling)
        return;
    m_prerolled.insert(m_prerolled.end(), samples, samples + frames);
    if (m_prerolled.size() > limit)
        m_prerolled.erase(
            m_prerolled.begin(), m_prerolled.begin() + std::ptrdiff_t(m_prerolled.size() - limit));
    m_prerolledUntilNs = hostNs + quint64(frames) * 1000000000ull / quint64(kTargetRate);
}

void AudioCaptureEngine::adoptPreroll(const std::shared_ptr<CAFWriter>& writer)
{
    // What the tap handed over before the start belongs to the pre-roll and to its bound.
    drainRing();
    std::vector<qint16> samples;
    quint64 untilNs;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_stopped || !m_prerolling)
            return;
        m_prerolling = false;
        m_writer = writer;
        samples.swap(m_prerolled);
        untilNs = m_prerolledUntilNs;
    }
    qCInfo(Log::audio(), "pre-roll kept: %.0fms heard before the dictation began",
        double(samples.size()) / kTargetRate * 1000.0);
    // In buffers of the tap's size, so that levels, the live sink and the first-audio report
    // see them as they would have live.
    const size_t chunk = tapBufferFrames(kTargetRate);
    for (size_t at = 0; at < samples.size(); at += chunk) {
        const auto frames = quint32(std::min(chunk, samples.size() - at));
        const quint64 behind = quint64(samples.size() - at) * 1000000000ull / quint64(kTargetRate);
        writeConverted(
            *writer, samples.data() + at, frames, untilNs > behind ? untilNs - behind : 0);
    }
}

void AudioCaptureEngine::measureWrittenPeak(const qint16* samples, quint32 frames)
{
    const AudioBufferView view { m_targetFormat, samples, frames, std::nullopt };
    const auto rms = rmsOf(view);
    if (!rms)
        return;
    const float level = AudioLevelCurve::level(*rms);
    std::lock_guard lock(m_stateMutex);
    m_writtenPeakLevel = std::max(m_writtenPeakLevel, level);
    m_writtenPeakDidRun = true;
}

void AudioCaptureEngine::resumeTailWaiter(std::optional<quint64> writtenUntilNs)
{
    std::optional<CancelToken> waiter;
    {
        std::lock_guard lock(m_stateMutex);
        if (!writtenUntilNs || *writtenUntilNs >= m_tailUntilNs)
            waiter.swap(m_tailWaiter);
    }
    if (waiter)
        waiter->cancel();
}

void AudioCaptureEngine::configurationChanged()
{
    qint64 frames;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_stopped)
            return;
        frames = m_framesWritten;
    }
    if (m_stopping)
        return;
    if (auto input = currentInput(); input && input->isRunning()) {
        qCDebug(
            Log::audio(), "AudioCaptureEngine: config-change while engine still running — ignored");
        return;
    }
    m_queue.async([this, frames] { rebuildAfterConfigurationChange(frames); });
}

void AudioCaptureEngine::rebuildAfterConfigurationChange(qint64 framesAtChange)
{
    {
        std::lock_guard lock(m_stateMutex);
        if (m_stopped || m_stopping)
            return;
    }
    // Buffers that came before the change are written before the graph is replaced.
    drainRing();

    const auto current = defaultDevice();
    int count;
    {
        std::lock_guard lock(m_stateMutex);
        // The application's own switch after digital silence is not a reconnection.
        if (!m_expectingOwnSwitch || current == m_sessionDevice)
            ++m_rebuildCount;
        else
            m_expectingOwnSwitch = false;
        count = m_rebuildCount;
    }
    if (count > maxRebuildsPerSession) {
        qCCritical(Log::audio(),
            "AudioCaptureEngine: rebuild circuit breaker tripped (%d) — leaving engine down; "
            "captured audio is preserved",
            count);
        if (onEngineDied)
            onEngineDied(QStringLiteral("Mic kept reconnecting"));
        return;
    }

    const auto device = defaultDevice();
    bool changed = false;
    double seconds = 0;
    {
        std::lock_guard lock(m_stateMutex);
        // Before the recording began there is no gap to mark nor anyone to tell.
        if (device != m_sessionDevice && !m_prerolling) {
            changed = true;
            seconds = double(framesAtChange) / kTargetRate;
            m_gapMarkers.push_back(seconds);
        }
        m_sessionDevice = device;
    }
    if (changed) {
        armSilence(device);
        if (onDeviceChange)
            onDeviceChange(QStringLiteral("Mic changed — kept recording"));
        qCCritical(Log::audio(),
            "AudioCaptureEngine: input device changed at %.2fs — continuing on new default",
            seconds);
    } else {
        qCInfo(Log::audio(), "AudioCaptureEngine: config change on same device — rebuilding");
    }

    tl::expected<void, CaptureError> built;
    {
        std::lock_guard graph(m_graphMutex);
        if (m_stopping)
            return;
        built = buildGraph(QStringLiteral("config-change"), true, false);
    }
    if (!built) {
        qCCritical(Log::audio(), "AudioCaptureEngine: rebuild failed: %s",
            qUtf8Printable(built.error().description()));
        if (onEngineDied)
            onEngineDied(QStringLiteral("Mic disconnected"));
    }
}

QCoro::Task<void> AudioCaptureEngine::awaitTailBuffer(
    std::chrono::milliseconds timeout, quint64 untilNs)
{
    CancelToken token;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_stopped || m_tailWaiter)
            co_return;
        m_tailWaiter = token;
        m_tailUntilNs = untilNs;
    }
    co_await m_clock->sleep(timeout, token);
    std::lock_guard lock(m_stateMutex);
    if (m_tailWaiter && *m_tailWaiter == token)
        m_tailWaiter.reset();
}

AudioCaptureResult AudioCaptureEngine::snapshot()
{
    AudioCaptureResult result;
    bool writtenDidRun;
    {
        std::lock_guard lock(m_stateMutex);
        result.framesWritten = m_framesWritten;
        result.gapMarkers = m_gapMarkers;
        result.writtenPeakLevel = m_writtenPeakLevel;
        result.droppedBuffers = m_droppedBuffers;
        writtenDidRun = m_writtenPeakDidRun;
    }
    const bool meteringDidRun = m_meteringDidRun.load(std::memory_order_acquire);
    const int count = m_levelCount.load(std::memory_order_acquire);
    result.levels.assign(m_levelHistory.begin(), m_levelHistory.begin() + count);
    result.durationSeconds = double(result.framesWritten) / kTargetRate;
    result.peakLevel = meteringDidRun ? m_peakLevel.load() : result.writtenPeakLevel;
    result.peakIsTrustworthy = meteringDidRun || writtenDidRun;
    return result;
}

QCoro::Task<AudioCaptureResult> AudioCaptureEngine::stop()
{
    const auto keepAlive = weak_from_this().lock();
    bool wasStopped;
    {
        std::lock_guard lock(m_stateMutex);
        wasStopped = m_stopped;
        if (wasStopped && m_result)
            co_return *m_result;
    }
    {
        std::lock_guard graph(m_graphMutex);
        if (auto input = currentInput(); input && m_observing)
            stopObserving(input);
    }
    if (wasStopped || m_stopping.exchange(true))
        co_return snapshot();

    if (auto input = currentInput(); input && input->isRunning()) {
        // The audio up to this moment is the tail: it comes in the buffer being filled now,
        // which short buffers bring sooner.
        const quint64 stopNs = monotonicNs();
        input->shortenBuffers();
        qint64 before;
        {
            std::lock_guard lock(m_stateMutex);
            before = m_framesWritten;
        }
        co_await awaitTailBuffer(tailTimeout, stopNs);
        qint64 after;
        {
            std::lock_guard lock(m_stateMutex);
            after = m_framesWritten;
        }
        if (after > before)
            qCInfo(Log::audio(), "tail drained: +%.0fms of speech that used to be discarded",
                double(after - before) / kTargetRate * 1000.0);
    }

    // The converter stays until the queue has written what the tap handed over before the end.
    teardown(true);
    // A named future: GCC destroys a lambda that is a temporary inside a co_await twice.
    auto draining = m_queue.run([this] { drainRing(); });
    co_await draining;
    teardown();

    std::shared_ptr<CAFWriter> writer;
    {
        std::lock_guard lock(m_stateMutex);
        m_stopped = true;
        m_pcmSink = {};
        writer = std::move(m_writer);
        // A pre-roll no dictation took is forgotten.
        m_prerolling = false;
        std::vector<qint16>().swap(m_prerolled);
    }
    if (writer)
        writer->close();

    AudioCaptureResult result = snapshot();
    bool writtenDidRun;
    {
        std::lock_guard lock(m_stateMutex);
        writtenDidRun = m_writtenPeakDidRun;
    }
    if (m_meteringDidRun && writtenDidRun)
        qCInfo(Log::audio(), "peak tap=%.3f written=%.3f delta=%.3f", double(result.peakLevel),
            double(result.writtenPeakLevel),
            double(result.writtenPeakLevel) - double(result.peakLevel));
    {
        std::lock_guard lock(m_stateMutex);
        m_result = result;
    }
    co_return result;
}

QString CaptureError::description() const
{
    switch (kind) {
    case Kind::engineStart:
        return detail;
    case Kind::noInputDevice:
        return QStringLiteral("no input device");
    case Kind::converterUnavailable:
        return QStringLiteral("no converter to the captured-audio format");
    }
    return detail;
}

QString describe(const CaptureStartError& error)
{
    if (const auto* capture = std::get_if<CaptureError>(&error))
        return capture->description();
    const auto& writer = std::get<CAFWriter::Error>(error);
    return writer.description;
}

} // namespace lumavert
