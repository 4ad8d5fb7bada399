// The capture engine's own share of the time from key-down to the first frame in the file, on a
// warm (prewarmed) and on a cold engine, and the time the audio thread spends per buffer. The
// source is the in-memory fake delivering a buffer the moment the graph runs, so the figures
// leave out the sound server's and the hardware's latency and show only what the engine adds.
//
// The PulseAudio figures (run under scripts/desktop-session) use the real backend on the
// session's source, which produces in real time as a microphone does: key-down to the first
// frame, the first capture of the process apart, goal <= 15 ms warm; the engine's start (the
// stream's connection) apart; and beside them the floor, a bare record stream made and connected
// on the same connection and source, to its first fragment.

#include "bench/BenchStats.h"
#include "core/input/AudioCaptureEngine.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/fake/FakeAudioInput.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/PulseAudioInput.h"
#include "platform/linux/PulseConnection.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace lumavert {
namespace {

using lumavert::bench::percentile;

using Clock = std::chrono::steady_clock;

struct Rig
{
    Rig()
    {
        devices->setDevices(
            { FakeAudioDevices::input(1, "Microphone", "mic", AudioTransport::usb) });
        devices->setDefault(1u);
        buffer.resize(1024);
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = qint16(8000 * std::sin(double(i) * 0.07));
    }

    std::shared_ptr<AudioCaptureEngine> engine()
    {
        AudioCaptureEngine::Dependencies dependencies;
        dependencies.makeInput = system->factory();
        dependencies.devices = devices;
        auto made = std::make_shared<AudioCaptureEngine>(std::move(dependencies));
        made->onFirstAudio = [this](quint64) { firstAudio.store(true, std::memory_order_release); };
        return made;
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeAudioSystem> system = FakeAudioSystem::create();
    std::shared_ptr<FakeAudioDevices> devices = std::make_shared<FakeAudioDevices>();
    std::vector<qint16> buffer;
    std::atomic<bool> firstAudio { false };
};

void keyDownToFirstFrame(benchmark::State& state, bool warm)
{
    Rig rig;
    const QString path = rig.dir.filePath(QStringLiteral("audio.caf"));
    for (auto _ : state) {
        auto engine = rig.engine();
        if (warm)
            engine->prewarm();
        rig.firstAudio = false;
        const auto began = Clock::now();
        if (!engine->start(path)) {
            state.SkipWithError("start failed");
            break;
        }
        rig.system->deliverInt16(rig.buffer);
        while (!rig.firstAudio.load(std::memory_order_acquire))
            std::this_thread::yield();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
        QCoro::waitFor(engine->stop());
    }
}

void BM_WarmEngineKeyDownToFirstFrame(benchmark::State& state)
{
    keyDownToFirstFrame(state, true);
}
BENCHMARK(BM_WarmEngineKeyDownToFirstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ColdEngineKeyDownToFirstFrame(benchmark::State& state)
{
    keyDownToFirstFrame(state, false);
}
BENCHMARK(BM_ColdEngineKeyDownToFirstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What the audio thread does per 1024-frame buffer (metering and the hand-over), with the write
// queue converting and writing behind it.
void BM_AudioThreadPerBuffer(benchmark::State& state)
{
    Rig rig;
    const auto rate = double(state.range(0));
    const auto channels = quint32(state.range(1));
    rig.system->setInputFormat({ rate, channels, AudioFormat::SampleFormat::float32, true });
    auto engine = rig.engine();
    engine->start(rig.dir.filePath(QStringLiteral("audio.caf")));
    std::vector<float> samples(1024 * channels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.2f * float(std::sin(double(i / channels) * 0.05));
    const AudioBufferView view { { rate, channels, AudioFormat::SampleFormat::float32, true },
        samples.data(), 1024, std::nullopt };
    for (auto _ : state) {
        rig.system->deliver(view);
        // Paced like a device, so the write queue keeps up as it does in use.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.ResumeTiming();
    }
    const auto result = QCoro::waitFor(engine->stop());
    state.counters["framesWritten"] = double(result.framesWritten);
    state.counters["expectedFrames"] = double(state.iterations()) * 1024 * 16000 / rate;
}
BENCHMARK(BM_AudioThreadPerBuffer)
    ->Args({ 48000, 2 })
    ->Args({ 16000, 1 })
    ->Unit(benchmark::kMicrosecond);

std::optional<quint32> sourceNamed(PulseAudioDevices& devices, const QString& name)
{
    const auto all = devices.devices();
    if (!all)
        return std::nullopt;
    for (const auto& device : *all) {
        if (device.uid == name)
            return device.id;
    }
    return std::nullopt;
}

// What the session's sound server records from.
enum class Source {
    // The null sink's monitor with a silent stream playing into it at 10 ms, so that it runs at
    // 1x like a microphone.
    playingMonitor,
    // The same monitor with the sink idle: it renders far ahead and wakes when a stream comes.
    idleMonitor,
    // A null source, which runs at the latency its recording streams ask of it, as a sound card
    // does.
    nullSource,
};

// The session's sound server set up to record from `source` as the default input, for one
// benchmark; everything set up is undone at the end.
class SessionSource
{
public:
    SessionSource(benchmark::State& state, Source source)
        : connection(PulseConnection::shared())
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || !connection->ensureConnected()) {
            state.SkipWithError("no sound server: run under scripts/desktop-session");
            return;
        }
        devices = std::make_shared<PulseAudioDevices>(connection);
        if (source == Source::nullSource) {
            QProcess pactl;
            pactl.start(QStringLiteral("pactl"),
                { "load-module", "module-null-source", "source_name=lumavert_bench_source" });
            pactl.waitForFinished();
            m_module = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
            name = "lumavert_bench_source";
        }
        const auto id = sourceNamed(*devices, QString::fromUtf8(name));
        if (!id || devices->setDefaultInputDevice(*id) != 0) {
            state.SkipWithError("the session has no source to record");
            return;
        }
        if (source == Source::playingMonitor) {
            m_player.start(QStringLiteral("pacat"),
                { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });
            m_player.waitForStarted();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        ready = true;
    }

    ~SessionSource()
    {
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished();
        }
        if (m_module.isEmpty())
            return;
        if (const auto mic = sourceNamed(*devices, QStringLiteral("lumavert_mic")))
            devices->setDefaultInputDevice(*mic);
        QProcess::execute(QStringLiteral("pactl"), { "unload-module", m_module });
    }

    SessionSource(const SessionSource&) = delete;
    SessionSource& operator=(const SessionSource&) = delete;

    std::shared_ptr<PulseConnection> connection;
    std::shared_ptr<PulseAudioDevices> devices;
    QByteArray name = "lumavert_mic";
    bool ready = false;

private:
    QProcess m_player;
    QString m_module;
};

// Key-down (start on a prewarmed engine, as the application does) to the first frame written.
void pulseKeyDownToFirstFrame(benchmark::State& state, Source source)
{
    SessionSource session(state, source);
    if (!session.ready)
        return;
    const auto connection = session.connection;
    const auto devices = session.devices;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("audio.caf"));
    std::vector<double> samples;
    std::vector<double> starts;
    std::atomic<quint64> firstNs { 0 };
    for (auto _ : state) {
        AudioCaptureEngine::Dependencies dependencies;
        dependencies.makeInput
            = [connection] { return std::make_shared<PulseAudioInput>(connection); };
        dependencies.devices = devices;
        auto engine = std::make_shared<AudioCaptureEngine>(std::move(dependencies));
        engine->onFirstAudio = [&firstNs](quint64) {
            firstNs.store(
                quint64(Clock::now().time_since_epoch().count()), std::memory_order_release);
        };
        engine->prewarm();
        firstNs = 0;
        const auto began = Clock::now();
        if (!engine->start(path)) {
            state.SkipWithError("start failed");
            break;
        }
        starts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        const auto deadline = began + std::chrono::seconds(5);
        while (firstNs.load(std::memory_order_acquire) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const quint64 first = firstNs.load(std::memory_order_acquire);
        if (first == 0) {
            state.SkipWithError("no audio within 5 s");
            break;
        }
        const double seconds = double(first - quint64(began.time_since_epoch().count())) / 1e9;
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
        QCoro::waitFor(engine->stop());
    }
    if (samples.empty())
        return;
    state.counters["first_ms"] = samples.front();
    const std::vector<double> later(samples.begin() + 1, samples.end());
    state.counters["p50_ms"] = percentile(later, 0.5);
    state.counters["p99_ms"] = percentile(later, 0.99);
    const std::vector<double> laterStarts(starts.begin() + 1, starts.end());
    state.counters["start_p50_ms"] = percentile(laterStarts, 0.5);
    state.counters["start_p99_ms"] = percentile(laterStarts, 0.99);
    state.counters["load"] = lumavert::bench::loadAverage();
    state.SetLabel("goal <= 15 ms");
}

// The floor: a bare record stream on the same connection and source, with the flags the backend
// uses and a first fragment of `fragmentMs`, from its making to its first fragment.
void pulseFloor(benchmark::State& state, Source source, quint32 fragmentMs)
{
    SessionSource session(state, source);
    if (!session.ready)
        return;
    const auto connection = session.connection;
    struct Probe
    {
        PulseConnection* connection;
        std::atomic<quint64> firstNs { 0 };
    } probe { connection.get() };
    std::vector<double> samples;
    for (auto _ : state) {
        probe.firstNs = 0;
        const auto began = Clock::now();
        {
            PulseConnection::Lock lock(*connection);
            const pa_sample_spec spec { PA_SAMPLE_S16LE, 16000, 1 };
            pa_stream* stream = pa_stream_new(connection->context(), "Floor", &spec, nullptr);
            pa_stream_set_read_callback(
                stream,
                [](pa_stream* reading, size_t, void* data) {
                    auto* probe = static_cast<Probe*>(data);
                    const void* bytes = nullptr;
                    size_t length = 0;
                    while (pa_stream_readable_size(reading) > 0
                        && pa_stream_peek(reading, &bytes, &length) == 0 && length > 0) {
                        if (bytes && probe->firstNs == 0)
                            probe->firstNs = quint64(Clock::now().time_since_epoch().count());
                        pa_stream_drop(reading);
                    }
                    probe->connection->signal();
                },
                &probe);
            pa_buffer_attr attributes;
            attributes.maxlength = uint32_t(-1);
            attributes.tlength = uint32_t(-1);
            attributes.prebuf = uint32_t(-1);
            attributes.minreq = uint32_t(-1);
            attributes.fragsize = 16000 * fragmentMs / 1000 * 2;
            const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE
                | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
            pa_stream_connect_record(stream, session.name.constData(), &attributes, flags);
            connection->waitUntil([&probe] { return probe.firstNs != 0; }, 5000);
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        const quint64 first = probe.firstNs;
        if (first == 0) {
            state.SkipWithError("no audio within 5 s");
            break;
        }
        const double seconds = double(first - quint64(began.time_since_epoch().count())) / 1e9;
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
    }
    if (samples.empty())
        return;
    state.counters["first_ms"] = samples.front();
    const std::vector<double> later(samples.begin() + 1, samples.end());
    state.counters["p50_ms"] = percentile(later, 0.5);
    state.counters["p99_ms"] = percentile(later, 0.99);
    state.counters["load"] = lumavert::bench::loadAverage();
}

void BM_PulseFloorFirstFragment(benchmark::State& state)
{
    pulseFloor(state, Source::playingMonitor, quint32(state.range(0)));
}
BENCHMARK(BM_PulseFloorFirstFragment)
    ->ArgName("fragment_ms")
    ->Arg(20)
    ->Arg(10)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PulseNullSourceFloorFirstFragment(benchmark::State& state)
{
    pulseFloor(state, Source::nullSource, quint32(state.range(0)));
}
BENCHMARK(BM_PulseNullSourceFloorFirstFragment)
    ->ArgName("fragment_ms")
    ->Arg(20)
    ->Arg(10)
    ->Arg(5)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PulseKeyDownToFirstFrame(benchmark::State& state)
{
    pulseKeyDownToFirstFrame(state, Source::playingMonitor);
}
BENCHMARK(BM_PulseKeyDownToFirstFrame)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PulseIdleSinkKeyDownToFirstFrame(benchmark::State& state)
{
    pulseKeyDownToFirstFrame(state, Source::idleMonitor);
}
BENCHMARK(BM_PulseIdleSinkKeyDownToFirstFrame)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PulseNullSourceKeyDownToFirstFrame(benchmark::State& state)
{
    pulseKeyDownToFirstFrame(state, Source::nullSource);
}
BENCHMARK(BM_PulseNullSourceKeyDownToFirstFrame)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lumavert

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
