// The notepad's transcript search over a long call: 3,000 lines in turns of two speakers and
// more. Figures, each with the load average, p50 and p99 in milliseconds per search: the
// turns the tab shows for a search that keeps a few lines and for one that keeps most, beside
// the floor of a bare case-insensitive scan of the same lines with QString::contains; the
// whole transcript without a search (grouping only); and one edit of the search in the tab's
// model, which also redoes the rows the list shows. Every edit of the search reruns it, so the
// goal is a search well under one frame (16 ms).

#include "app/meetings/NotepadTranscriptModel.h"
#include "bench/BenchStats.h"
#include "core/meetings/NotepadTranscript.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/meetings/FakeNotepadSource.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace lumavert;

constexpr int kLines = 3000;

const std::vector<Meeting::Segment>& lines()
{
    static const std::vector<Meeting::Segment> made = [] {
        static const QStringList words = QStringLiteral(
            "so the budget for next quarter looks fine but we still need the design review "
            "before thursday and someone should send the notes to the client after this call "
            "okay thanks café über straße")
                                             .split(u' ');
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
        std::uniform_int_distribution<int> length(6, 28);
        std::uniform_int_distribution<int> speaker(0, 3);
        std::vector<Meeting::Segment> all;
        for (int i = 0; i < kLines; ++i) {
            QStringList text;
            for (int n = length(random); n > 0; --n)
                text << words[pick(random)];
            const int who = speaker(random);
            all.push_back(
                { who == 0 ? QStringLiteral("You") : QStringLiteral("Speaker %1").arg(who),
                    text.join(u' '), i * 3.2 });
        }
        return all;
    }();
    return made;
}

void turnsFor(benchmark::State& state, const QString& search)
{
    const auto& all = lines();
    size_t kept = 0;
    lumavert::bench::timeCalls(state, [&] {
        const auto turns = NotepadTranscript::turns(all, search);
        kept = turns.size();
        benchmark::DoNotOptimize(kept);
    });
    state.counters["turns"] = double(kept);
}

void BM_SearchFewMatch(benchmark::State& state)
{
    turnsFor(state, QStringLiteral(" CAFÉ "));
}

void BM_SearchMostMatch(benchmark::State& state)
{
    turnsFor(state, QStringLiteral("e"));
}

void BM_NoSearch(benchmark::State& state)
{
    turnsFor(state, {});
}

// The floor: the least a search can do, a case-insensitive scan of text and speaker.
void BM_FloorScan(benchmark::State& state)
{
    const auto& all = lines();
    const QString needle = QStringLiteral("café");
    lumavert::bench::timeCalls(state, [&] {
        int kept = 0;
        for (const auto& line : all)
            if (line.text.contains(needle, Qt::CaseInsensitive)
                || line.speaker.contains(needle, Qt::CaseInsensitive))
                ++kept;
        benchmark::DoNotOptimize(kept);
    });
}

// One keystroke in the tab: the model's turns and list rows redone for a new search.
void BM_ModelSearchEdit(benchmark::State& state)
{
    test::FakeNotepadSource source;
    source.recordingNow = true;
    source.live_ = lines();
    FakeClock clock;
    source.since = clock.now();
    NotepadTranscriptModel model(source, clock, UserDefaults::standard());
    model.toggleSearch();
    bool upper = false;
    lumavert::bench::timeCalls(state, [&] {
        model.setSearch(upper ? QStringLiteral("CAFÉ") : QStringLiteral("café"));
        upper = !upper;
        benchmark::DoNotOptimize(model.turnCount());
    });
}

} // namespace

BENCHMARK(BM_SearchFewMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMostMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelSearchEdit)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
