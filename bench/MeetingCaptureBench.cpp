// An hour-long meeting through the capture on the fake clock: a 48 kHz mono microphone in
// 4,096-frame buffers and a 48 kHz stereo call-audio tap in 480-frame buffers, drained every
// 250 ms into the two 16 kHz tracks. Figures, each with the load average: the hour's CPU time
// (goal <= 10 s), p50 and p99 of one 250-ms step (delivery and drain), and the resident memory
// at minute 60 beside minute 1 (goal: within 1 MiB).
//
// Then a 420-s piece of spoken tracks on the real sandboxed encoder: the CPU time of one piece
// (ours and the encoder's, goal <= 3 s) beside the bare encoder's fast and default coders on the
// same mixed samples, and the peak memory over the baseline of four piece jobs at once (goal
// <= 8 MiB a job).

#include "bench/BenchStats.h"
#include "core/meetings/MeetingCapture.h"
#include "core/meetings/MeetingStream.h"
#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSystemAudio.h"
#include "platform/linux/BwrapMediaSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace lumavert;
using lumavert::bench::loadAverage;
using lumavert::bench::percentile;
using lumavert::bench::processCpuSeconds;
using lumavert::bench::residentMiB;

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
        const double cpuStart = processCpuSeconds();
        for (int step = 1; step <= stepsPerMinute * minutes; ++step) {
            const double before = processCpuSeconds();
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
            stepMs.push_back((processCpuSeconds() - before) * 1000);
            if (step == stepsPerMinute)
                rssMinute1 = residentMiB();
        }
        const double rssMinute60 = residentMiB();
        capture->stop();
        const double cpu = processCpuSeconds() - cpuStart;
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

// CPU seconds of this process and of its children waited for so far.
double cpuWithChildren()
{
    rusage self {};
    rusage children {};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds
        = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime)
        + seconds(children.ru_stime);
}

// The CPU time of this process's descendants while `work` runs, sampled every 10 ms from /proc:
// the encoder runs in a sandbox with a pid namespace of its own, whose processes are never
// waited for by this one, so their time never reaches RUSAGE_CHILDREN. What a process spends
// after its last sample (under 10 ms) is missed.
template<typename Work> std::pair<bool, double> withDescendantCpu(const Work& work)
{
    const long ticks = sysconf(_SC_CLK_TCK);
    std::map<int, double> seen;
    const auto cpuOf = [ticks](int pid) -> double {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // utime and stime, the 14th and 15th fields of the line.
        return fields.size() > 12
            ? double(fields[11].toLongLong() + fields[12].toLongLong()) / double(ticks)
            : -1;
    };
    const std::function<void(int)> scan = [&](int pid) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks.filePath(task + QStringLiteral("/children")));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& child : children.readAll().split(' ')) {
                const int id = child.trimmed().toInt();
                if (id <= 0)
                    continue;
                if (const double cpu = cpuOf(id); cpu >= 0)
                    seen[id] = std::max(seen[id], cpu);
                scan(id);
            }
        }
    };
    std::atomic<bool> running { true };
    std::thread sampler([&] {
        while (running) {
            scan(int(getpid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const bool done = work();
    running = false;
    sampler.join();
    double total = 0;
    for (const auto& [pid, cpu] : seen)
        total += cpu;
    return { done, total };
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Mebibytes of a "/proc/self/status" field.
double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toDouble()
                / 1024;
    }
    return -1;
}

// The peak resident size starts again from the current one.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

constexpr qint64 pieceSamples = 420 * 16000;

// A meeting folder with 420 s of speech on each track, two voices.
struct SpokenPiece
{
    QTemporaryDir dir;
    bool ready = false;

    SpokenPiece()
    {
        const auto track = [this](const char* name, const char* voice, const char* text) {
            const QString wav = dir.filePath(QStringLiteral("%1.wav").arg(QLatin1String(name)));
            return run(QStringLiteral("/usr/bin/espeak-ng"), { "-v", voice, "-w", wav, text })
                && run(QStringLiteral("/usr/bin/ffmpeg"),
                    { "-nostdin", "-loglevel", "error", "-y", "-stream_loop", "-1", "-i", wav, "-t",
                        "420", "-ar", "16000", "-ac", "1", "-f", "s16le",
                        dir.filePath(QLatin1String(name)) });
        };
        ready = track("mic.raw", "en-us",
                    "We went over the budget again, and then the plan for spring.")
            && track(
                "system.raw", "en-gb", "Who writes the notes this week, and when is the demo?");
    }
};

void BM_PieceEncode(benchmark::State& state)
{
    for (auto _ : state) {
        SpokenPiece piece;
        if (!piece.ready) {
            state.SkipWithError("espeak-ng and ffmpeg are needed to make the piece");
            return;
        }
        BwrapMediaSandbox sandbox;
        const QString destination = piece.dir.filePath(QStringLiteral("take-0.m4a"));
        // The mixed samples as the encoder receives them, for the bare coders.
        const QString mixed = piece.dir.filePath(QStringLiteral("mixed.f32"));
        {
            QFile file(mixed);
            bool written = file.open(QIODevice::WriteOnly);
            constexpr qint64 block = 48000;
            for (qint64 at = 0; written && at < pieceSamples; at += block) {
                const qint64 end = std::min(pieceSamples, at + block);
                const auto samples = MeetingStream::mix(
                    MeetingCapture::readSamples(piece.dir.filePath("mic.raw"), at, end),
                    MeetingCapture::readSamples(piece.dir.filePath("system.raw"), at, end),
                    end - at);
                const auto bytes = qint64(samples.size() * sizeof(float));
                written = file.write(reinterpret_cast<const char*>(samples.data()), bytes) == bytes;
            }
            if (!written) {
                state.SkipWithError("the mixed samples could not be written");
                return;
            }
        }
        const auto ours = [&] {
            return MeetingCapture::pieceAudio(
                sandbox, piece.dir.path(), 0, pieceSamples, destination, false)
                .has_value();
        };
        const auto bare = [&](const char* coder) {
            return [&piece, &mixed, coder] {
                return run(QStringLiteral("/usr/bin/ffmpeg"),
                    { "-nostdin", "-loglevel", "error", "-y", "-f", "f32le", "-ar", "16000", "-ac",
                        "1", "-i", mixed, "-c:a", "aac", "-aac_coder", coder, "-b:a", "32k", "-f",
                        "ipod", piece.dir.filePath(QStringLiteral("bare.m4a")) });
            };
        };
        const auto cpuOf = [](const auto& work, std::vector<double>& into) {
            const double before = cpuWithChildren();
            const bool done = work();
            into.push_back(cpuWithChildren() - before);
            return done;
        };
        // This thread's own work (reading, mixing, feeding) and the sandboxed encoder's.
        const auto oursCpuOf = [&ours](std::vector<double>& into) {
            const double before = threadCpuSeconds();
            const auto [done, encoder] = withDescendantCpu(ours);
            into.push_back(threadCpuSeconds() - before + encoder);
            return done;
        };
        std::vector<double> oursCpu;
        std::vector<double> fastCpu;
        std::vector<double> defaultCpu;
        std::vector<double> warm;
        if (!oursCpuOf(warm)) {
            state.SkipWithError("the piece was not encoded");
            return;
        }
        constexpr int trials = 5;
        for (int trial = 0; trial < trials; ++trial) {
            oursCpuOf(oursCpu);
            cpuOf(bare("fast"), fastCpu);
            if (trial < 3)
                cpuOf(bare("twoloop"), defaultCpu);
        }
        state.counters["piece_cpu_p50_s"] = percentile(oursCpu, 0.5);
        state.counters["piece_cpu_p99_s"] = percentile(oursCpu, 0.99);
        state.counters["goal_piece_cpu_s"] = 3;
        state.counters["fast_coder_p50_s"] = percentile(fastCpu, 0.5);
        state.counters["fast_coder_p99_s"] = percentile(fastCpu, 0.99);
        state.counters["default_coder_p50_s"] = percentile(defaultCpu, 0.5);
        state.counters["default_coder_p99_s"] = percentile(defaultCpu, 0.99);
        state.counters["piece_kB"] = double(QFileInfo(destination).size()) / 1000;
        state.counters["load1"] = loadAverage();
    }
}
BENCHMARK(BM_PieceEncode)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Four piece jobs at once, as the pipeline runs them at `parallel` 4.
void BM_PieceJobsMemory(benchmark::State& state)
{
    constexpr int parallel = 4;
    for (auto _ : state) {
        SpokenPiece piece;
        if (!piece.ready) {
            state.SkipWithError("espeak-ng and ffmpeg are needed to make the piece");
            return;
        }
        std::vector<double> growth;
        std::vector<double> single;
        for (int trial = 0; trial < 3; ++trial) {
            for (const int jobs : { 1, parallel }) {
                std::atomic<int> done { 0 };
                // Heap kept from before would hide what the jobs take.
                malloc_trim(0);
                const double baseline = statusMiB("VmRSS:");
                resetPeak();
                std::vector<std::thread> threads;
                for (int job = 0; job < jobs; ++job) {
                    threads.emplace_back([&piece, &done, job] {
                        BwrapMediaSandbox sandbox;
                        const QString destination
                            = piece.dir.filePath(QStringLiteral("piece-%1.m4a").arg(job));
                        if (MeetingCapture::pieceAudio(
                                sandbox, piece.dir.path(), 0, pieceSamples, destination, false))
                            ++done;
                    });
                }
                for (auto& thread : threads)
                    thread.join();
                if (done != jobs) {
                    state.SkipWithError("a piece was not encoded");
                    return;
                }
                (jobs == 1 ? single : growth).push_back(statusMiB("VmHWM:") - baseline);
            }
        }
        state.counters["one_job_MiB_p50"] = percentile(single, 0.5);
        state.counters["four_jobs_MiB_p50"] = percentile(growth, 0.5);
        state.counters["four_jobs_MiB_p99"] = percentile(growth, 0.99);
        state.counters["per_job_MiB_p50"] = percentile(growth, 0.5) / parallel;
        state.counters["per_job_MiB_p99"] = percentile(growth, 0.99) / parallel;
        state.counters["goal_per_job_MiB"] = 8;
        state.counters["whole_track_floats_MiB"]
            = double(pieceSamples) * sizeof(float) / (1024.0 * 1024.0);
        state.counters["load1"] = loadAverage();
    }
}
BENCHMARK(BM_PieceJobsMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
