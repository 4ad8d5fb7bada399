// The Transcribe page over 2,000 items in a meeting store on disk: voice messages, recordings
// and transcripts with transcripts of a few dozen lines each. Figures, each with the load
// average, p50 and p99 in milliseconds:
// - the page made and shown to its first rows on the list (what a person sees), with the time
//   to the whole list and the main thread's busy time over it (its CPU time; the event loop
//   sleeps while the pool reads);
// - beside it its floor: the folders listed, one batch of records read and its rows applied to
//   a list, on one thread;
// - a page shown again with its items kept;
// - one keystroke in its search to the applied diff of the list, for a search that keeps a few
//   items and for one that keeps most.
// A keystroke should stay well under one frame (16 ms); the first rows under a tenth of a second.

#include "app/transcribe/TranscribeNavigator.h"
#include "app/transcribe/TranscribePageModel.h"
#include "app/ui/KeyedListModel.h"
#include "bench/BenchStats.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/RecordingImportQueue.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <random>

#include <time.h>

namespace {

using namespace lumavert;

constexpr int kItems = 2000;

struct Library
{
    QTemporaryDir dir;
    std::shared_ptr<MeetingStore> store;
    FakeClock clock;
};

Library& library()
{
    static Library* made = [] {
        test::freshDefaults();
        auto* lib = new Library;
        lib->store = std::make_shared<MeetingStore>(lib->dir.filePath(QStringLiteral("meetings")));
        static const QStringList words = QStringLiteral(
            "so the budget for next quarter looks fine but we still need the design review "
            "before thursday and someone should send the notes to the client after this call "
            "okay thanks café über straße pick me up at the station")
                                             .split(u' ');
        std::mt19937 random(11);
        std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
        std::uniform_int_distribution<int> lines(4, 40);
        std::uniform_int_distribution<int> length(6, 20);
        const Meeting::Kind kinds[]
            = { Meeting::Kind::voiceMessage, Meeting::Kind::recording, Meeting::Kind::transcript };
        for (int i = 0; i < kItems; ++i) {
            Meeting meeting(QUuid::createUuid(), lib->clock.now().addSecs(-60 * i), false);
            meeting.setKind(kinds[i % 3]);
            meeting.status = Meeting::Status::ready();
            meeting.duration = 30 + i % 600;
            meeting.sourceName = QStringLiteral("file %1.m4a").arg(i);
            for (int n = lines(random); n > 0; --n) {
                QStringList text;
                for (int w = length(random); w > 0; --w)
                    text << words[pick(random)];
                meeting.transcript.push_back(
                    { QStringLiteral("Speaker 1"), text.join(u' '), n * 3.0 });
            }
            meeting.summary = meeting.transcript.front().text;
            if (i == 17)
                meeting.gist = QStringLiteral("wants the zeppelin tickets");
            (void)lib->store->save(meeting);
        }
        return lib;
    }();
    return *made;
}

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Turns the loop, asleep between events, until `done` holds.
void turnUntil(TranscribePageModel& model, const std::function<bool()>& done)
{
    if (done())
        return;
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&model, &TranscribePageModel::listChanged, &loop, check);
    QObject::connect(&model, &TranscribePageModel::loadedChanged, &loop, check);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<TranscribePageModel> makePage(
    RecordingImportQueue& queue, TranscribeNavigator& navigator)
{
    Library& lib = library();
    TranscribePageModel::Services services;
    services.store = lib.store;
    services.imports = &queue;
    services.navigator = &navigator;
    services.clock = &lib.clock;
    auto model = std::make_unique<TranscribePageModel>(std::move(services));
    model->pageShown();
    return model;
}

std::unique_ptr<TranscribePageModel> openPage(
    RecordingImportQueue& queue, TranscribeNavigator& navigator)
{
    auto model = makePage(queue, navigator);
    turnUntil(*model, [&] { return model->loaded(); });
    return model;
}

void BM_PageOpenToFirstRows(benchmark::State& state)
{
    library();
    RecordingImportQueue queue;
    TranscribeNavigator navigator;
    std::vector<double> first;
    std::vector<double> whole;
    std::vector<double> busy;
    int firstRows = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        const auto model = makePage(queue, navigator);
        turnUntil(*model, [&] { return model->rowModel().count() > 0; });
        first.push_back(double(timer.nsecsElapsed()) / 1e6);
        firstRows = model->rowModel().count();
        turnUntil(*model, [&] { return model->loaded(); });
        whole.push_back(double(timer.nsecsElapsed()) / 1e6);
        busy.push_back(threadCpuMs() - cpu);
        rows = model->rowModel().count();
        benchmark::DoNotOptimize(rows);
    }
    lumavert::bench::addPercentiles(state, first);
    lumavert::bench::addPercentiles(state, whole, "whole_");
    lumavert::bench::addPercentiles(state, busy, "main_busy_");
    lumavert::bench::addLoad(state);
    state.counters["first_rows"] = firstRows;
    state.counters["rows"] = rows;
}

// The least a page does before its first rows, with no pool and no model.
void BM_FirstRowsFloor(benchmark::State& state)
{
    Library& lib = library();
    int rows = 0;
    lumavert::bench::timeCalls(state, [&] {
        std::vector<QUuid> ids = lib.store->recordIds();
        ids.resize(std::min<size_t>(ids.size(), 100));
        const QLocale locale;
        std::vector<KeyedListModel::Row> made;
        for (const Meeting& meeting : lib.store->loadEach(ids))
            made.push_back({ meeting.id.toString(),
                { meeting.displayTitle(), locale.toString(meeting.startedAt) } });
        KeyedListModel list({ "title", "details" });
        list.apply(std::move(made));
        rows = list.count();
        benchmark::DoNotOptimize(rows);
    });
    state.counters["rows"] = rows;
}

void BM_PageShownAgain(benchmark::State& state)
{
    RecordingImportQueue queue;
    TranscribeNavigator navigator;
    const auto model = openPage(queue, navigator);
    int rows = 0;
    lumavert::bench::timeCalls(state, [&] {
        model->pageShown();
        turnUntil(*model, [&] { return !model->reading(); });
        rows = model->rowModel().count();
        benchmark::DoNotOptimize(rows);
    });
    state.counters["rows"] = rows;
}

void keystrokes(benchmark::State& state, const QString& a, const QString& b)
{
    RecordingImportQueue queue;
    TranscribeNavigator navigator;
    const auto model = openPage(queue, navigator);
    // The first search folds every item's texts once; keystrokes after it are what is measured.
    model->setSearch(a);
    bool flip = false;
    int rows = 0;
    lumavert::bench::timeCalls(state, [&] {
        model->setSearch(flip ? a : b);
        flip = !flip;
        rows = model->rowModel().count();
        benchmark::DoNotOptimize(rows);
    });
    state.counters["rows"] = rows;
}

void BM_SearchKeystrokeFewMatch(benchmark::State& state)
{
    keystrokes(state, QStringLiteral("zeppeli"), QStringLiteral("ZEPPELIN"));
}

void BM_SearchKeystrokeMostMatch(benchmark::State& state)
{
    keystrokes(state, QStringLiteral("th"), QStringLiteral("the"));
}

} // namespace

BENCHMARK(BM_PageOpenToFirstRows)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstRowsFloor)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PageShownAgain)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SearchKeystrokeFewMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeMostMatch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
