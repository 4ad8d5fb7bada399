// The history index at the size of a long-used installation: 100,000 sessions.
// Figures: upserts per second (one transaction each, as the dictation controller writes them),
// searches of every shape the History page meets (common words, a phrase, a rare word, no match,
// one and two letters) at its 500-row limit and at 100 rows, the listing itself and the
// statistics query. Queries print the load average, p50 and p99 of single calls, in
// milliseconds: the goal is p50 <= 5 ms for every search.

#include "bench/BenchStats.h"
#include "core/history/HistoryLetterPairs.h"
#include "core/history/HistoryStore.h"
#include "core/history/HistoryWordPairs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace lumavert;
using bench::timeCalls;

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

// Every shape of search the History page meets, at the page's 500-row limit and at 100 rows
// (what grows with the rows shows as the difference).
struct SearchShape
{
    const char* name;
    QString text;
};

const std::vector<SearchShape>& searchShapes()
{
    static const std::vector<SearchShape> shapes {
        { "OneCommonWord", QStringLiteral("budget") },
        { "TwoCommonWords", QStringLiteral("budget review") },
        { "ThreeCommonWords", QStringLiteral("budget review and") },
        { "Phrase", QStringLiteral("please send notes about the budget") },
        { "RareWord", QStringLiteral("zebra") },
        { "NoMatch", QStringLiteral("walrus") },
        { "NoMatchCommonWords", QStringLiteral("review review budget budget") },
        { "OneLetter", QStringLiteral("e") },
        { "OneRareLetter", QStringLiteral("z") },
        { "TwoLetters", QStringLiteral("bu") },
        { "TwoRareLetters", QStringLiteral("zq") },
    };
    return shapes;
}

// The index's own answer to a search (the word pairs of several words, the trigrams of one, the
// letters of one or two characters): the newest rows' keys, with no row read. Timed beside each
// search, it shows what the index costs and what is ours.
class IndexOnly
{
public:
    IndexOnly(const QString& path, const QString& text, int limit)
    {
        // Several words go to the word-pair index, one or two characters to the letter index,
        // as the store sends them.
        const std::optional<QString> pairs = HistoryWordPairs::query(text);
        const std::optional<QString> letters
            = pairs ? std::nullopt : HistoryLetterPairs::query(text);
        const char* sql = pairs ? "SELECT rowid FROM dictation_pairs WHERE dictation_pairs MATCH ? "
                                  "ORDER BY rowid DESC LIMIT ?"
            : letters ? "SELECT rowid FROM dictation_letters WHERE dictation_letters MATCH ? "
                        "ORDER BY rowid DESC LIMIT ?"
                      : "SELECT rowid FROM dictation_search WHERE dictation_search MATCH ? "
                        "ORDER BY rowid DESC LIMIT ?";
        if (sqlite3_open_v2(
                QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr)
                != SQLITE_OK
            || !HistoryWordPairs::registerTokenizer(m_db)
            || !HistoryLetterPairs::registerTokenizer(m_db)
            || sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            return;
        m_phrase = pairs ? pairs->toUtf8()
            : letters
            ? letters->toUtf8()
            : (QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                + QLatin1Char('"'))
                  .toUtf8();
        m_limit = limit;
    }
    ~IndexOnly()
    {
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }
    bool usable() const { return m_statement != nullptr; }
    int run()
    {
        sqlite3_reset(m_statement);
        sqlite3_bind_text(m_statement, 1, m_phrase.constData(), int(m_phrase.size()), nullptr);
        sqlite3_bind_int(m_statement, 2, m_limit);
        int rows = 0;
        while (sqlite3_step(m_statement) == SQLITE_ROW)
            ++rows;
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QByteArray m_phrase;
    int m_limit = 0;
};

void searchFor(benchmark::State& state, const QString& text, int limit)
{
    Filled& f = filled();
    IndexOnly index(f.store->path(), text, limit);
    size_t rows = 0;
    std::vector<double> ms;
    std::vector<double> indexMs;
    // The two alternate, so that both meet the same load.
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rows = f.store->visibleRecords(text, limit).size();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        if (index.usable()) {
            timer.start();
            benchmark::DoNotOptimize(index.run());
            indexMs.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    bench::addPercentiles(state, ms);
    bench::addPercentiles(state, indexMs, "index_");
    bench::addLoad(state);
    state.counters["rows"] = double(rows);
}

void BM_ListNewest500(benchmark::State& state)
{
    Filled& f = filled();
    size_t rows = 0;
    timeCalls(state, [&] { rows = f.store->visibleRecords(std::nullopt, 500).size(); });
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ListNewest500)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

void BM_Statistics(benchmark::State& state)
{
    Filled& f = filled();
    HistoryStore::Stats stats;
    timeCalls(state, [&] { stats = f.store->stats(true); });
    state.counters["dictations"] = double(stats.totalDictations);
    state.counters["words"] = double(stats.totalWords);
    state.counters["wpm"] = double(stats.averageWPM);
}
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

// Until the store answers: the page check (quick_check) runs after it, on its own thread.
void BM_OpenFullFile(benchmark::State& state)
{
    Filled& f = filled();
    std::vector<std::shared_ptr<HistoryStore>> opened;
    timeCalls(state, [&] {
        auto store
            = HistoryStore::open(f.store->path(), f.dir.filePath(QStringLiteral("recordings")));
        if (store)
            opened.push_back(*store);
    });
}
BENCHMARK(BM_OpenFullFile)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The open and the page check after it, as it runs beside the starting application.
void BM_OpenThenCheck(benchmark::State& state)
{
    Filled& f = filled();
    timeCalls(state, [&] {
        auto store
            = HistoryStore::open(f.store->path(), f.dir.filePath(QStringLiteral("recordings")));
        if (store)
            (*store)->waitForCheck();
    });
}
BENCHMARK(BM_OpenThenCheck)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The word-pair index built from every row, as its migration does once on an older file.
void BM_BuildWordPairIndex(benchmark::State& state)
{
    Filled& f = filled();
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(f.store->path()).constData(), &db) != SQLITE_OK
        || !HistoryWordPairs::registerTokenizer(db)) {
        state.SkipWithError("cannot open the file");
        sqlite3_close(db);
        return;
    }
    sqlite3_busy_timeout(db, 10000);
    timeCalls(state, [&] {
        sqlite3_exec(db, "INSERT INTO dictation_pairs (dictation_pairs) VALUES ('rebuild')",
            nullptr, nullptr, nullptr);
    });
    sqlite3_close(db);
}
BENCHMARK(BM_BuildWordPairIndex)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// A changed row between two statistics calls, as when a dictation lands while the page is open.
void BM_StatisticsAfterUpsert(benchmark::State& state)
{
    Filled& f = filled();
    std::mt19937 random(5);
    SessionMeta changed = makeSession(kSessions + 1, random);
    HistoryStore::Stats stats;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        changed.cleanedTranscript = *changed.cleanedTranscript + QStringLiteral(" more");
        f.store->upsert(changed, QStringLiteral("/recordings/changed"));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        stats = f.store->stats(true);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["words"] = double(stats.totalWords);
}
BENCHMARK(BM_StatisticsAfterUpsert)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const SearchShape& shape : searchShapes()) {
        for (int limit : { 500, 100 }) {
            benchmark::RegisterBenchmark(
                (std::string("BM_Search") + shape.name + "/" + std::to_string(limit)).c_str(),
                [&shape, limit](benchmark::State& state) { searchFor(state, shape.text, limit); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(200)
                ->UseRealTime();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
