// The coordinator's own cost on the road from key-up to the insert call, with fakes that answer
// at once: capture stop, silence decision, transcript choice, routing and the record writes.
// The clock stops inside the insert call. The records go to a real disk: tmpfs has no flush
// cost and would hide the writes, so a temporary folder on tmpfs is refused
// (LUMAVERT_BENCH_DIR picks another folder).

#include "base/TextInserting.h"
#include "bench/BenchStats.h"
#include "core/dictation/DictationCoordinator.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/FakeCaptureEngine.h"
#include "tests/support/FakeTranscriptionService.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

using namespace lumavert;

namespace {

using lumavert::bench::percentile;

using SteadyClock = std::chrono::steady_clock;

constexpr long kTmpfsMagic = 0x01021994;
constexpr double kGoalP50Ms = 5;
constexpr double kGoalP99Ms = 10;

void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Notes the moment the text is handed over.
class TimedInserter final : public TextInserting
{
public:
    std::optional<SteadyClock::time_point> calledAt;

    QCoro::Task<InsertionOutcome> insert(QString, DictationContext) override
    {
        calledAt = SteadyClock::now();
        co_return InsertionOutcome::inserted;
    }
};

// One engine per dictation that stops with the given take, and the scripted upload.
class BenchServices final : public DictationCapture, public DictationTranscription
{
public:
    BenchServices(AudioCaptureResult take, std::shared_ptr<test::FakeTranscriptionService> upload)
        : m_take(std::move(take))
        , m_upload(std::move(upload))
    {
    }

    std::shared_ptr<AudioCapturing> makeEngine() override
    {
        auto engine = std::make_shared<test::FakeCaptureEngine>();
        engine->stopResult = m_take;
        return engine;
    }

    QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
        DictationContext context, SendScope scope, CancelToken cancel) override
    {
        return m_upload->transcribe(audioPath, durationSeconds, context, scope, cancel);
    }

private:
    AudioCaptureResult m_take;
    std::shared_ptr<test::FakeTranscriptionService> m_upload;
};

void BM_KeyUpToInsertCall(benchmark::State& state)
{
    const double seconds = double(state.range(0));
    FakeClock clock;
    auto transcription = std::make_shared<test::FakeTranscriptionService>();
    auto inserter = std::make_shared<TimedInserter>();
    AudioCaptureResult take;
    take.durationSeconds = seconds;
    take.framesWritten = qint64(seconds * 16000);
    take.peakLevel = 0.7f;
    take.peakIsTrustworthy = true;
    for (int i = 0; i < std::min(6000, int(seconds * 10)); ++i)
        take.levels.push_back(i % 2 ? 0.05f : 0.6f);

    DictationCoordinator::Services services;
    auto wired = std::make_shared<BenchServices>(take, transcription);
    services.capture = wired;
    services.transcription = wired;
    services.insertion = inserter;
    services.clock = &clock;
    DictationCoordinator coordinator(std::move(services));

    std::vector<double> samples;
    for (auto _ : state) {
        transcription->script.push_back(test::FakeTranscriptionService::success(
            QStringLiteral("hello there"), QStringLiteral("Hello there.")));
        coordinator.handle(HotkeyIntent::begin);
        settle();
        inserter->calledAt.reset();

        const auto began = SteadyClock::now();
        coordinator.handle(HotkeyIntent::finalize);
        for (int round = 0; round < 1000 && !inserter->calledAt; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!inserter->calledAt) {
            state.SkipWithError("the insert call did not come");
            break;
        }
        const double elapsed = std::chrono::duration<double>(*inserter->calledAt - began).count();
        state.SetIterationTime(elapsed);
        samples.push_back(elapsed * 1000);
        settle();
    }
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p99_ms"] = percentile(samples, 0.99);
    state.SetLabel(QStringLiteral("%1 s take, %2 buffers; goal p50 <= %3 ms, p99 <= %4 ms")
                       .arg(seconds)
                       .arg(take.levels.size())
                       .arg(kGoalP50Ms)
                       .arg(kGoalP99Ms)
                       .toStdString());
}
BENCHMARK(BM_KeyUpToInsertCall)
    ->Arg(5)
    ->Arg(60)
    ->Arg(600)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

bool onTmpfs(const QString& path)
{
    struct statfs info
    {
    };
    return statfs(QFile::encodeName(path).constData(), &info) == 0
        && long(info.f_type) == kTmpfsMagic;
}

} // namespace

int main(int argc, char** argv)
{
    const QString base = qEnvironmentVariableIsSet("LUMAVERT_BENCH_DIR")
        ? qEnvironmentVariable("LUMAVERT_BENCH_DIR")
        : QDir::tempPath();
    if (onTmpfs(base)) {
        std::fprintf(stderr,
            "%s is on tmpfs, where writes cost nothing: set LUMAVERT_BENCH_DIR to a folder on "
            "disk\n",
            qUtf8Printable(base));
        return 2;
    }
    QTemporaryDir home(QDir(base).filePath(QStringLiteral("lumavert-road-XXXXXX")));
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot make a folder under %s\n", qUtf8Printable(base));
        return 2;
    }
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.mac.*=false"));
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
