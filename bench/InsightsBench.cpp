// The insights over a long-used installation: 100,000 history rows. Figures: the first
// gathering of the insights input (every row's session files looked for, language recognition
// with CLD2 for rows of five words or more), a gathering with the row cache filled, and the
// three period reports built from one input. Each prints the load average, p50 and p99 of
// single calls in milliseconds beside the goal: gathering and three reports under 1 s.

#include "core/history/HistoryStore.h"
#include "core/insights/InsightsReport.h"
#include "core/meetings/MeetingStore.h"
#include "platform/linux/Cld2LanguageIdentifier.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace lumavert;

constexpr int kRows = 100000;
const QDateTime kNow(QDate(2026, 3, 18), QTime(12, 0), Qt::UTC);

struct Filled
{
    QTemporaryDir dir;
    std::shared_ptr<HistoryStore> store;
};

Filled& filled()
{
    static Filled* instance = [] {
        LanguageIdentifier::install(std::make_shared<Cld2LanguageIdentifier>());
        auto* f = new Filled;
        auto opened = HistoryStore::open(f->dir.filePath(QStringLiteral("history.sqlite")),
            f->dir.filePath(QStringLiteral("recordings")));
        if (!opened)
            qFatal("cannot open the database");
        f->store = *opened;
        static const QStringList words = QStringLiteral(
            "the meeting moved to thursday please send notes about budget review and the new "
            "design for our team call tomorrow morning with clients project update ready soon")
                                             .split(QLatin1Char(' '));
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
        std::uniform_int_distribution<int> length(3, 60);
        for (int i = 0; i < kRows; ++i) {
            QStringList text;
            const int count = length(random);
            for (int w = 0; w < count; ++w)
                text << words[pick(random)];
            SessionMeta meta(
                QUuid::createUuid(), kNow.addSecs(-qint64(i) * 300), SessionMeta::Status::inserted);
            meta.targetAppName
                = i % 3 == 0 ? QStringLiteral("Mail") : QStringLiteral("Text Editor");
            meta.audioDurationSeconds = 2.0 + count * 0.4;
            meta.cleanedTranscript = text.join(QLatin1Char(' '));
            if (i % 40 == 0)
                meta.errorCode = QStringLiteral("agent_write");
            f->store->upsert(meta,
                f->dir.filePath(QStringLiteral("recordings/") + SessionMeta::idText(meta.id)));
        }
        return f;
    }();
    return *instance;
}

double loadAverage()
{
    double load[1] = { 0 };
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void report(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const auto at
        = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["goal_ms"] = 1000;
    state.counters["load1"] = loadAverage();
}

InsightsInput gather(InsightsRowCache* cache)
{
    Filled& f = filled();
    return InsightsInput::gather(*f.store, MeetingStore(f.dir.filePath(QStringLiteral("meetings"))),
        {}, WritingToolsLog(f.dir.filePath(QStringLiteral("writing-tools-log.json"))), true, cache);
}

void threeReports(const InsightsInput& input)
{
    const InsightsCalendar calendar { QTimeZone("Europe/Amsterdam"), 2 };
    for (const InsightsPeriod period : allInsightsPeriods)
        benchmark::DoNotOptimize(InsightsReport::build(input, period, kNow, calendar));
}

// Every call with a new cache: the first load after launch.
void BM_GatherAndReportsFirst(benchmark::State& state)
{
    filled();
    std::vector<double> ms;
    for (auto _ : state) {
        InsightsRowCache cache;
        QElapsedTimer timer;
        timer.start();
        threeReports(gather(&cache));
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, std::move(ms));
}
BENCHMARK(BM_GatherAndReportsFirst)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The later loads: the cache holds every row.
void BM_GatherAndReportsCached(benchmark::State& state)
{
    InsightsRowCache cache;
    gather(&cache);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        threeReports(gather(&cache));
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, std::move(ms));
}
BENCHMARK(BM_GatherAndReportsCached)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_ThreeReports(benchmark::State& state)
{
    InsightsRowCache cache;
    const InsightsInput input = gather(&cache);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        threeReports(input);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, std::move(ms));
}
BENCHMARK(BM_ThreeReports)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
