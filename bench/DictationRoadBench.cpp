// The coordinator's own cost on the road from key-up to the insert call, with fakes that answer
// at once: capture stop, silence decision, transcript choice, routing and the record writes.

#include "core/dictation/DictationCoordinator.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/FakeCaptureEngine.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/FakeTranscriptionService.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lumavert;

namespace {

void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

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
    auto inserter = std::make_shared<test::FakeInserter>();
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

    for (auto _ : state) {
        state.PauseTiming();
        transcription->script.push_back(test::FakeTranscriptionService::success(
            QStringLiteral("hello there"), QStringLiteral("Hello there.")));
        coordinator.handle(HotkeyIntent::begin);
        settle();
        const size_t before = inserter->calls.size();
        state.ResumeTiming();

        coordinator.handle(HotkeyIntent::finalize);

        state.PauseTiming();
        if (inserter->calls.size() != before + 1)
            state.SkipWithError("the insert call did not come");
        settle();
        state.ResumeTiming();
    }
    state.SetLabel(
        QStringLiteral("%1 s take, %2 buffers").arg(seconds).arg(take.levels.size()).toStdString());
}
BENCHMARK(BM_KeyUpToInsertCall)->Arg(5)->Arg(60)->Arg(600)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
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
