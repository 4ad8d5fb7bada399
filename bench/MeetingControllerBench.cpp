// The meeting controller's per-tick work and the call detector's per-poll work. Figures (p50
// and p99 of single calls, in milliseconds, with the load average): a meter tick while a
// meeting records (it runs ten times a second for the whole call: levels, the noise floor, the
// cut decision, the health monitor), beside a tick that finds nothing to do as its floor; and
// one detector poll with a call application on the microphone, scan and call signal included,
// over a fake sound server and desktop (the real sound server's listing is measured by
// CallDetectionBench), beside a poll that scans nothing.

#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingDetector.h"
#include "core/foundation/KeychainStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeProcessAudio.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/meetings/MeetingControllerFakes.h"
#include "tests/support/RecordingImportQueue.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace lumavert;

void report(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    double load[1] = { 0 };
    if (getloadavg(load, 1) == 1)
        state.counters["load1"] = load[0];
}

struct Recording
{
    Recording()
    {
        test::freshDefaults();
        SecretStore::install(std::make_shared<FakeSecretStore>());
        MeetingController::Services services;
        services.captures = captures;
        services.microphone = std::make_shared<test::FakeMicrophone>(clock);
        services.watches = std::make_shared<test::FakeCallWatches>();
        services.notesClients = std::make_shared<test::UnreachableClients>(clock);
        services.translations = std::make_shared<test::NoConnections>();
        services.card = std::make_shared<test::RecordingCard>();
        services.calendar = std::make_shared<test::FakeMeetingCalendar>();
        services.imports = std::make_shared<RecordingImportQueue>();
        services.clock = &clock;
        services.meterIntervalMs = 0;
        controller = std::make_unique<MeetingController>(MeetingStore(root.path()), services);
        QCoreApplication::processEvents();
    }
    void start()
    {
        controller->start();
        QCoreApplication::processEvents();
    }

    QTemporaryDir root;
    FakeClock clock;
    std::shared_ptr<test::FakeMeetingCaptures> captures
        = std::make_shared<test::FakeMeetingCaptures>();
    std::unique_ptr<MeetingController> controller;
};

void MeterTick(benchmark::State& state, bool recording)
{
    Recording meeting;
    if (recording)
        meeting.start();
    auto capture = meeting.captures->last();
    std::vector<double> ms;
    qint64 ticks = 0;
    for (auto _ : state) {
        if (capture) {
            ++ticks;
            capture->seconds = double(ticks % 1000) / 10;
            capture->mic = ticks % 7 ? 0.3f : 0.01f;
            capture->system = ticks % 5 ? 0.2f : 0.0f;
        }
        QElapsedTimer timer;
        timer.start();
        meeting.controller->meterTick();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, std::move(ms));
}

void DetectorPoll(benchmark::State& state, bool callOnTheMicrophone)
{
    auto secrets = std::make_shared<FakeSecretStore>();
    SecretStore::install(secrets);
    (void)KeychainStore::save(QStringLiteral("AIza-bench-key"));
    auto audio = std::make_shared<FakeProcessAudio>();
    if (callOnTheMicrophone)
        audio->setProcesses(
            { AudioProcessSnapshot { 40, 40, QStringLiteral("us.zoom.Zoom"), false, true } });
    auto workspace = std::make_shared<FakeWorkspace>();
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    auto clock = std::make_shared<FakeClock>();
    MeetingDetector detector(MeetingDetector::Services {
        audio, workspace, defaults, clock, nullptr, nullptr, 1, callOnTheMicrophone });
    std::vector<double> ms;
    for (auto _ : state) {
        QSignalSpy scanned(&detector, &MeetingDetector::scanned);
        QElapsedTimer timer;
        timer.start();
        detector.poll();
        if (detector.scanning())
            test::spinUntil([&] { return scanned.count() > 0; }, 5000);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, std::move(ms));
    SecretStore::install(std::make_shared<FakeSecretStore>());
}

BENCHMARK_CAPTURE(MeterTick, recording, true)->Iterations(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeterTick, idleFloor, false)->Iterations(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DetectorPoll, callOnTheMicrophone, true)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DetectorPoll, nothingToScanFloor, false)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
