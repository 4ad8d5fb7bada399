// The capture engine's own share of the time from key-down to the first frame in the file, on a
// warm (prewarmed) and on a cold engine, and the time the audio thread spends per buffer. The
// source is the in-memory fake delivering a buffer the moment the graph runs, so the figures
// leave out the sound server's and the hardware's latency and show only what the engine adds.
//
// The PulseAudio figures (run under scripts/desktop-session) use the real backend on the
// session's source, which produces in real time as a microphone does: key-down to the first
// frame, the first capture of the process apart, goal <= 30 ms.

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

std::optional<quint32> sessionMic(PulseAudioDevices& devices)
{
    const auto all = devices.devices();
    if (!all)
        return std::nullopt;
    for (const auto& device : *all) {
        if (device.uid == QStringLiteral("lumavert_mic"))
            return device.id;
    }
    return std::nullopt;
}

// Key-down (start on a prewarmed engine, as the application does) to the first frame written.
// With `playing`, a silent stream plays into the session's null sink, whose monitor then runs at
// 1x like a microphone; without it the sink is idle.
void pulseKeyDownToFirstFrame(benchmark::State& state, bool playing)
{
    auto connection = PulseConnection::shared();
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || !connection->ensureConnected()) {
        state.SkipWithError("no sound server: run under scripts/desktop-session");
        return;
    }
    auto devices = std::make_shared<PulseAudioDevices>(connection);
    const auto mic = sessionMic(*devices);
    if (!mic || devices->setDefaultInputDevice(*mic) != 0) {
        state.SkipWithError("the session has no lumavert_mic source");
        return;
    }
    QProcess player;
    if (playing) {
        player.start(QStringLiteral("pacat"),
            { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });
        player.waitForStarted();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("audio.caf"));
    std::vector<double> samples;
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
    if (player.state() != QProcess::NotRunning) {
        player.kill();
        player.waitForFinished();
    }
    if (samples.empty())
        return;
    state.counters["first_ms"] = samples.front();
    const std::vector<double> later(samples.begin() + 1, samples.end());
    state.counters["p50_ms"] = percentile(later, 0.5);
    state.counters["p99_ms"] = percentile(later, 0.99);
    state.SetLabel("goal <= 30 ms");
}

void BM_PulseKeyDownToFirstFrame(benchmark::State& state)
{
    pulseKeyDownToFirstFrame(state, true);
}
BENCHMARK(BM_PulseKeyDownToFirstFrame)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PulseIdleSinkKeyDownToFirstFrame(benchmark::State& state)
{
    pulseKeyDownToFirstFrame(state, false);
}
BENCHMARK(BM_PulseIdleSinkKeyDownToFirstFrame)
    ->Iterations(10)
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
