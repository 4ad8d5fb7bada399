// An hour-long meeting through the capture on the fake clock: a 48 kHz mono microphone in
// 4,096-frame buffers and a 48 kHz stereo call-audio tap in 480-frame buffers, drained every
// 250 ms into the two 16 kHz tracks. Figures, each with the load average: the hour's CPU time
// (goal <= 10 s), p50 and p99 of one 250-ms step (delivery and drain), and the resident memory
// at minute 60 beside minute 1 (goal: within 1 MiB).

#include "core/meetings/MeetingCapture.h"
#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSystemAudio.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <unistd.h>

namespace {

using namespace lumavert;

double loadAverage()
{
    double load[1] = { 0 };
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1
        ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
        : -1;
}

void BM_HourOfMeetingCapture(benchmark::State& state)
{
    constexpr int stepsPerMinute = 4 * 60;
    constexpr int minutes = 60;
    constexpr quint32 micFrames = 4096;
    constexpr quint32 tapFrames = 480;
    for (auto _ : state) {
        QTemporaryDir dir;
        FakeClock clock;
        std::atomic<quint64> host = 1000000000000ull;
        auto mics = FakeAudioSystem::create();
        mics->setInputFormat({ 48000, 1, AudioFormat::SampleFormat::float32, true });
        auto system = FakeSystemAudio::create();
        MeetingCapture::Dependencies deps;
        deps.microphone = mics->factory();
        deps.systemAudio = system;
        deps.clock = &clock;
        deps.hostNowNs = [&host] { return host.load(); };
        auto capture = MeetingCapture::create(dir.filePath(QStringLiteral("meeting")), deps);
        if (!capture->start(true))
            state.SkipWithError("the capture did not start");

        std::vector<float> mic(micFrames);
        std::vector<float> tap(std::size_t(tapFrames) * 2);
        for (std::size_t i = 0; i < mic.size(); ++i)
            mic[i] = 0.2f * float(std::sin(double(i) * 0.05));
        for (std::size_t i = 0; i < tap.size(); ++i)
            tap[i] = 0.1f * float(std::sin(double(i) * 0.03));
        const quint64 origin = host;
        quint64 micSent = 0;
        quint64 tapSent = 0;
        std::vector<double> stepMs;
        stepMs.reserve(stepsPerMinute * minutes);
        double rssMinute1 = 0;
        const double cpuStart = cpuSeconds();
        for (int step = 1; step <= stepsPerMinute * minutes; ++step) {
            const double before = cpuSeconds();
            // 12,000 frames of each source per 250 ms, each buffer dated by its first frame.
            const quint64 until = quint64(step) * 12000;
            while (micSent + micFrames <= until) {
                const AudioBufferView view { { 48000, 1, AudioFormat::SampleFormat::float32, true },
                    mic.data(), micFrames, origin + micSent * 1000000000ull / 48000 };
                mics->deliver(view);
                micSent += micFrames;
            }
            while (tapSent + tapFrames <= until) {
                const AudioBufferView view { { 48000, 2, AudioFormat::SampleFormat::float32, true },
                    tap.data(), tapFrames, origin + tapSent * 1000000000ull / 48000 };
                system->deliver(view);
                tapSent += tapFrames;
            }
            host = origin + until * 1000000000ull / 48000;
            clock.advance(std::chrono::milliseconds(MeetingCapture::drainMs));
            capture->settle();
            stepMs.push_back((cpuSeconds() - before) * 1000);
            if (step == stepsPerMinute)
                rssMinute1 = residentMiB();
        }
        const double rssMinute60 = residentMiB();
        capture->stop();
        const double cpu = cpuSeconds() - cpuStart;
        std::sort(stepMs.begin(), stepMs.end());
        state.counters["hour_cpu_s"] = cpu;
        state.counters["goal_cpu_s"] = 10;
        state.counters["step_p50_ms"] = stepMs[stepMs.size() / 2];
        state.counters["step_p99_ms"] = stepMs[std::size_t(double(stepMs.size()) * 0.99)];
        state.counters["rss_min1_MiB"] = rssMinute1;
        state.counters["rss_min60_MiB"] = rssMinute60;
        state.counters["rss_growth_MiB"] = rssMinute60 - rssMinute1;
        state.counters["recorded_s"]
            = double(MeetingCapture::recordedSamples(dir.filePath(QStringLiteral("meeting"))))
            / 16000;
        state.counters["load1"] = loadAverage();
    }
}
BENCHMARK(BM_HourOfMeetingCapture)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
