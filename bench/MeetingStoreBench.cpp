// The meeting store's listing at the size of a year of calls: 200 hour-long records of about
// 216 KB each. Figures: `loadAll` per record, run off the main thread as the pages do, beside
// the floor of reading and parsing the same files with QJsonDocument alone; and a single
// `load`. Each prints the load average, p50 and p99 in milliseconds per record: the goal is
// `loadAll` <= 3 ms per record.

#include "bench/BenchStats.h"
#include "core/meetings/MeetingStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace lumavert;
using lumavert::bench::loadAverage;

constexpr int kMeetings = 200;
constexpr qsizetype kRecordBytes = 216 * 1024;

Meeting hourLong(int index, std::mt19937& random)
{
    static const QStringList words = QStringLiteral(
        "so the budget for next quarter looks fine but we still need the design review before "
        "thursday and someone should send the notes to the client after this call okay thanks")
                                         .split(u' ');
    std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
    std::uniform_int_distribution<int> length(8, 30);
    Meeting m(QUuid::createUuid(),
        QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC).addSecs(qint64(index) * 86400), true);
    m.title = QStringLiteral("Weekly sync %1").arg(index);
    m.duration = 3600;
    m.status = Meeting::Status::ready();
    m.summary = QStringLiteral("We went through the budget and the design review.");
    m.actionItems = { QStringLiteral("Send the notes"), QStringLiteral("Book the room") };
    m.keyPoints = QStringList { QStringLiteral("Budget holds"), QStringLiteral("Review Thursday") };
    m.pieceCount = 9;
    m.attendees = QStringList { QStringLiteral("Ann"), QStringLiteral("Bo") };
    double start = 0;
    while (MeetingJson::toBytes(m)->size() < kRecordBytes) {
        for (int line = 0; line < 50; ++line) {
            QStringList text;
            for (int i = length(random); i > 0; --i)
                text << words[pick(random)];
            m.transcript.push_back({ line % 3 == 0 ? QStringLiteral("You")
                                                   : QStringLiteral("Speaker %1").arg(line % 3),
                text.join(u' '), start });
            start += 3.7;
        }
    }
    return m;
}

struct Filled
{
    QTemporaryDir dir;
    MeetingStore store { dir.path() + QStringLiteral("/meetings") };
    std::vector<QUuid> ids;
    qint64 bytes = 0;
};

Filled& filled()
{
    static Filled* instance = [] {
        auto* f = new Filled;
        std::mt19937 random(11);
        for (int i = 0; i < kMeetings; ++i) {
            const Meeting m = hourLong(i, random);
            auto path = f->store.save(m);
            if (!path)
                qFatal("cannot save: %s", qPrintable(path.error()));
            f->ids.push_back(m.id);
            f->bytes += QFileInfo(*path).size();
        }
        return f;
    }();
    return *instance;
}

void report(benchmark::State& state, std::vector<double> ms)
{
    lumavert::bench::addPercentiles(state, ms);
    state.counters["load1"] = loadAverage();
}

// Runs `work` on a thread of its own and gives its milliseconds per record.
template<typename Work> double offMainThread(Work&& work)
{
    double ms = 0;
    std::thread worker([&] {
        QElapsedTimer timer;
        timer.start();
        work();
        ms = double(timer.nsecsElapsed()) / 1e6 / kMeetings;
    });
    worker.join();
    return ms;
}

void BM_LoadAllPerRecord(benchmark::State& state)
{
    Filled& f = filled();
    std::vector<double> ms;
    for (auto _ : state) {
        const double perRecord = offMainThread([&] {
            auto all = f.store.loadAll();
            if (all.size() != std::size_t(kMeetings))
                qFatal("loadAll gave %zu records", all.size());
            benchmark::DoNotOptimize(all);
        });
        ms.push_back(perRecord);
        state.SetIterationTime(perRecord / 1e3 * kMeetings);
    }
    state.counters["record_kb"] = double(f.bytes) / kMeetings / 1024;
    report(state, std::move(ms));
}
BENCHMARK(BM_LoadAllPerRecord)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

// The floor: reading every file and parsing it into a QJsonDocument, nothing more.
void BM_ParseOnlyPerRecord(benchmark::State& state)
{
    Filled& f = filled();
    std::vector<double> ms;
    for (auto _ : state) {
        const double perRecord = offMainThread([&] {
            for (const QUuid& id : f.ids) {
                QFile file(f.store.fileURL(id, QStringLiteral("meeting.json")));
                if (!file.open(QIODevice::ReadOnly))
                    qFatal("cannot read a record");
                benchmark::DoNotOptimize(QJsonDocument::fromJson(file.readAll()));
            }
        });
        ms.push_back(perRecord);
        state.SetIterationTime(perRecord / 1e3 * kMeetings);
    }
    report(state, std::move(ms));
}
BENCHMARK(BM_ParseOnlyPerRecord)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

void BM_LoadOne(benchmark::State& state)
{
    Filled& f = filled();
    std::vector<double> ms;
    std::size_t next = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(f.store.load(f.ids[next++ % f.ids.size()]));
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, std::move(ms));
}
BENCHMARK(BM_LoadOne)->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

BENCHMARK_MAIN();
