// The Transcribe page over 2,000 items in a meeting store on disk: voice messages, recordings
// and transcripts with transcripts of a few dozen lines each. Figures, each with the load
// average, p50 and p99 in milliseconds: the page opening (every record read from the store, the
// rows made and applied to the list), and one keystroke in its search to the applied diff of
// the list, for a search that keeps a few items and for one that keeps most. A keystroke should
// stay well under one frame (16 ms); the opening under a tenth of a second.

#include "app/transcribe/TranscribeNavigator.h"
#include "app/transcribe/TranscribePageModel.h"
#include "app/ui/KeyedListModel.h"
#include "bench/BenchStats.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/RecordingImportQueue.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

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

std::unique_ptr<TranscribePageModel> openPage(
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

void BM_PageOpen(benchmark::State& state)
{
    library();
    RecordingImportQueue queue;
    TranscribeNavigator navigator;
    int rows = 0;
    lumavert::bench::timeCalls(state, [&] {
        const auto model = openPage(queue, navigator);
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

BENCHMARK(BM_PageOpen)->Unit(benchmark::kMillisecond)->Iterations(20);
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
