// The History page over a history of 100,000 dictations: typing a search, keystroke by
// keystroke, until the page has applied the new rows as a diff. The page's own 120-ms wait for
// the end of typing is left out (the fake clock passes it at once): the figure is the load on
// the search index off the main thread plus the diff on the main thread. Goal: p50 <= 16 ms;
// p95 and p99 printed beside it, with the load average.

#include "app/library/HistoryPageModel.h"
#include "bench/BenchStats.h"
#include "core/history/HistoryStore.h"
#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "platform/linux/Cld2LanguageIdentifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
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
        text.insert(count / 2, QStringLiteral("zebra"));
    SessionMeta meta(QUuid::createUuid(), kStart.addSecs(qint64(index) * 90),
        index % 50 == 0 ? SessionMeta::Status::failed : SessionMeta::Status::inserted);
    meta.targetAppName = index % 3 == 0 ? QStringLiteral("Mail") : QStringLiteral("Text Editor");
    meta.audioDurationSeconds = 2.0 + count * 0.4;
    meta.rawTranscript = text.join(QLatin1Char(' '));
    meta.cleanedTranscript = meta.rawTranscript;
    return meta;
}

struct Filled
{
    QTemporaryDir dir;
    std::shared_ptr<HistoryStore> store;
};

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
        for (int i = 0; i < kSessions; ++i)
            f->store->upsert(makeSession(i, random), QStringLiteral("/recordings/%1").arg(i));
        return f;
    }();
    return *instance;
}

void BM_TypedSearchToAppliedDiff(benchmark::State& state)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    Filled& f = filled();
    FakeClock clock;
    HistoryPageModel page(HistoryPageModel::Services { makeStoreHistorySource(f.store),
        makePooledHistoryJobs(), nullptr, std::make_shared<FakeAudioPlayer>(), &clock,
        // With 0, an identifier that names nothing: the floor the language chips add to.
        state.range(0)
            ? std::shared_ptr<LanguageIdentifier>(std::make_shared<Cld2LanguageIdentifier>())
            : std::make_shared<FakeLanguageIdentifier>() });
    bool applied = false;
    QObject::connect(&page, &HistoryPageModel::dataChanged, [&] { applied = true; });
    const auto waitApplied = [&] {
        while (!applied)
            QCoreApplication::processEvents(
                QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        applied = false;
    };
    page.shown();
    waitApplied();

    const QStringList phrases { QStringLiteral("meeting moved"), QStringLiteral("budget review"),
        QStringLiteral("zebra"), QStringLiteral("clients project update"),
        QStringLiteral("send notes") };
    std::vector<double> ms;
    size_t phrase = 0;
    for (auto _ : state) {
        const QString typed = phrases[int(phrase++ % size_t(phrases.size()))];
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            QElapsedTimer timer;
            timer.start();
            page.setQuery(typed.left(n));
            clock.advance(HistoryPageModel::typingDelay);
            waitApplied();
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
        page.setQuery(QString());
        waitApplied();
    }
    state.counters["keystrokes"] = double(ms.size());
    bench::addPercentiles(state, ms);
    state.counters["p95_ms"] = bench::percentile(ms, 0.95);
    state.counters["goal_p50_ms"] = 16;
    state.counters["load_avg"] = bench::loadAverage();
    state.counters["rows_shown"] = page.rows()->count();
    state.counters["languages"] = double(state.range(0));
}
BENCHMARK(BM_TypedSearchToAppliedDiff)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
