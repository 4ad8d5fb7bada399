// The history index at the size of a long-used installation: 100,000 sessions.
// Figures: upserts per second (one transaction each, as the dictation controller writes them),
// a search by one word over the History page's 500-row listing, and the statistics query.

#include "core/history/HistoryStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using namespace lumavert;

constexpr int kSessions = 100000;
const QDateTime kStart(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);

SessionMeta makeSession(int index, std::mt19937& random)
{
    static const QStringList words = QStringLiteral(
        "the meeting moved to thursday please send notes about budget review and the new design "
        "for our team call tomorrow morning with clients project update ready soon thanks")
                                         .split(QLatin1Char(' '));
    std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
    std::uniform_int_distribution<int> length(8, 60);
    QStringList text;
    const int count = length(random);
    for (int i = 0; i < count; ++i)
        text << words[pick(random)];
    if (index % 100 == 0)
        text.insert(count / 2, QStringLiteral("zebra")); // one row in a hundred
    SessionMeta meta(QUuid::createUuid(), kStart.addSecs(qint64(index) * 90),
        index % 50 == 0 ? SessionMeta::Status::failed : SessionMeta::Status::inserted);
    meta.targetAppName = index % 3 == 0 ? QStringLiteral("Mail") : QStringLiteral("Text Editor");
    meta.audioDurationSeconds = 2.0 + count * 0.4;
    meta.rawTranscript = text.join(QLatin1Char(' '));
    meta.cleanedTranscript = meta.rawTranscript;
    meta.pipelineSeconds = 1.2;
    if (index % 40 == 0)
        meta.errorCode = QStringLiteral("agent_answer");
    return meta;
}

struct Filled
{
    QTemporaryDir dir;
    std::shared_ptr<HistoryStore> store;
    double fillSeconds = 0;
};

// One database with kSessions rows, filled once and shared by the query benchmarks.
Filled& filled()
{
    static Filled* instance = [] {
        auto* f = new Filled;
        auto opened = HistoryStore::open(f->dir.filePath(QStringLiteral("history.sqlite")),
            f->dir.filePath(QStringLiteral("recordings")));
        if (!opened)
            qFatal("cannot open the database: %s", qPrintable(opened.error().text()));
        f->store = *opened;
        std::mt19937 random(7);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kSessions; ++i)
            f->store->upsert(makeSession(i, random), QStringLiteral("/recordings/%1").arg(i));
        f->fillSeconds = timer.nsecsElapsed() / 1e9;
        return f;
    }();
    return *instance;
}

void BM_UpsertNewRows(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = *HistoryStore::open(
        dir.filePath(QStringLiteral("history.sqlite")), dir.filePath(QStringLiteral("recordings")));
    std::mt19937 random(1);
    std::vector<SessionMeta> sessions;
    for (int i = 0; i < 20000; ++i)
        sessions.push_back(makeSession(i, random));
    size_t next = 0;
    for (auto _ : state) {
        store->upsert(sessions[next % sessions.size()], QStringLiteral("/recordings/x"));
        ++next;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpsertNewRows)->Unit(benchmark::kMicrosecond)->Iterations(20000)->UseRealTime();

void BM_UpsertIntoFullTable(benchmark::State& state)
{
    Filled& f = filled();
    state.counters["fill_100k_s"] = f.fillSeconds;
    std::mt19937 random(3);
    int index = kSessions;
    for (auto _ : state)
        f.store->upsert(makeSession(index++, random), QStringLiteral("/recordings/new"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpsertIntoFullTable)->Unit(benchmark::kMicrosecond)->Iterations(2000)->UseRealTime();

void BM_SearchOneWord(benchmark::State& state)
{
    Filled& f = filled();
    size_t rows = 0;
    for (auto _ : state)
        rows = f.store->visibleRecords(QStringLiteral("zebra"), 500).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SearchOneWord)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListNewest500(benchmark::State& state)
{
    Filled& f = filled();
    size_t rows = 0;
    for (auto _ : state)
        rows = f.store->visibleRecords(std::nullopt, 500).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ListNewest500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Statistics(benchmark::State& state)
{
    Filled& f = filled();
    HistoryStore::Stats stats;
    for (auto _ : state)
        stats = f.store->stats(true);
    state.counters["dictations"] = double(stats.totalDictations);
    state.counters["words"] = double(stats.totalWords);
    state.counters["wpm"] = double(stats.averageWPM);
}
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
