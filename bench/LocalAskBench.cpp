// Asking about the user's own notes at the size of a long-used installation: 3,000 dictations,
// 200 drafts and 100 meetings. Figures (p50 and p99 of single calls, in milliseconds, with the load
// average): reading the library into documents, and reading it and gathering the hits of a two-term
// plan, the local work of one question before its answer request. The reference beside them is the
// history store's own read of the 3,000 rows, which the reading cannot beat.

#include "app/ask/LocalAskLibrary.h"
#include "bench/BenchStats.h"
#include "core/history/DraftStore.h"
#include "core/history/HistoryStore.h"
#include "core/meetings/MeetingStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace lumavert;
using bench::timeCalls;

constexpr int kDictations = 3000;
constexpr int kDrafts = 200;
constexpr int kMeetings = 100;
const QDateTime kStart(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC);

QString sentence(std::mt19937& random, int words)
{
    static const QStringList vocabulary = QStringLiteral(
        "the meeting moved to thursday please send notes about budget review and the new design "
        "for our team call tomorrow morning with clients project update ready soon thanks lisbon")
                                              .split(QLatin1Char(' '));
    std::uniform_int_distribution<int> pick(0, int(vocabulary.size()) - 1);
    QStringList text;
    for (int i = 0; i < words; ++i)
        text << vocabulary[pick(random)];
    return text.join(QLatin1Char(' '));
}

struct Library
{
    QTemporaryDir dir;
    std::shared_ptr<HistoryStore> store;
    QString drafts;
    QString meetings;
};

Library& library()
{
    static Library* instance = [] {
        auto* l = new Library;
        auto opened = HistoryStore::open(l->dir.filePath(QStringLiteral("history.sqlite")),
            l->dir.filePath(QStringLiteral("recordings")));
        if (!opened)
            qFatal("cannot open the database: %s", qPrintable(opened.error().text()));
        l->store = *opened;
        std::mt19937 random(11);
        std::uniform_int_distribution<int> length(6, 60);
        for (int i = 0; i < kDictations; ++i) {
            SessionMeta meta(QUuid::createUuid(), kStart.addSecs(qint64(i) * 600),
                SessionMeta::Status::inserted);
            meta.targetAppName = i % 3 == 0 ? QStringLiteral("Mail") : QStringLiteral("Editor");
            meta.cleanedTranscript = sentence(random, length(random));
            l->store->upsert(meta, QStringLiteral("/recordings/%1").arg(i));
        }
        l->drafts = l->dir.filePath(QStringLiteral("Drafts"));
        QDir().mkpath(l->drafts);
        const DraftStore drafts(l->drafts);
        for (int i = 0; i < kDrafts; ++i) {
            const QDateTime when = kStart.addDays(i);
            drafts.save(Draft(QUuid::createUuid(), sentence(random, length(random) * 3), when));
        }
        l->meetings = l->dir.filePath(QStringLiteral("meetings"));
        const MeetingStore meetings(l->meetings);
        for (int i = 0; i < kMeetings; ++i) {
            Meeting meeting(QUuid::createUuid(), kStart.addDays(i), false);
            meeting.title = sentence(random, 4);
            meeting.status = Meeting::Status::ready();
            meeting.duration = 1800;
            meeting.summary = sentence(random, 40);
            meeting.actionItems = { sentence(random, 8), sentence(random, 8) };
            for (int s = 0; s < 120; ++s)
                meeting.transcript.push_back(
                    { s % 2 ? QStringLiteral("Ana") : QStringLiteral("Rui"),
                        sentence(random, length(random)), double(s * 15) });
            meetings.save(meeting);
        }
        return l;
    }();
    return *instance;
}

LocalAskLibrary reader()
{
    LocalAskLibrary::Services services;
    services.draftsFolder = library().drafts;
    services.meetingsFolder = library().meetings;
    services.history = library().store;
    return LocalAskLibrary(services);
}

void BM_HistoryRowsReference(benchmark::State& state)
{
    size_t rows = 0;
    timeCalls(
        state, [&] { rows = library().store->visibleRecords(std::nullopt, kDictations).size(); });
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_HistoryRowsReference)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

void BM_ReadLibrary(benchmark::State& state)
{
    const LocalAskLibrary r = reader();
    size_t documents = 0;
    timeCalls(state, [&] { documents = r.loadDocuments(LocalAsk::defaultSet()).size(); });
    state.counters["documents"] = double(documents);
}
BENCHMARK(BM_ReadLibrary)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

void BM_ReadAndGather(benchmark::State& state)
{
    const LocalAskLibrary r = reader();
    LocalAsk::Plan plan;
    plan.terms = { QStringLiteral("lisbon"), QStringLiteral("budget") };
    size_t hits = 0;
    timeCalls(state, [&] {
        const auto documents = r.loadDocuments(LocalAsk::defaultSet());
        hits = LocalAsk::gather(documents, plan, LocalAskLibrary::hitLimit, kStart.addYears(1))
                   .hits.size();
    });
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_ReadAndGather)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    library();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
