// The Meetings page over a library of 2,000 recorded meetings in a store on disk, each with
// notes and a 30-minute transcript (a line every 5 s). The page reads and searches the library on
// a thread of its own, from its index beside the store; every figure below waits for that work
// as the window would, by its event loop. Figures, each with the load average, p50 and p99 in
// milliseconds: the first opening of the library, which makes the index from the records; the
// page opening to its rows (and to every record checked against the disk); a search of 1, 3
// and 8 characters from the edit to the applied results (goal: each under 50 ms), the query
// typed at once as one edit; the same query typed a key at a time, from the last key to the
// applied results, with no pause and with 80 ms between keys; one record changed on disk to the
// updated list; the PDF of a meeting with 3,000 transcript lines; and the resident memory with
// the page open, before and after a search (run that one alone: after the others it also counts
// what the allocator kept). The figures are printed, never checked.

#include "app/meetings/MeetingsPageModel.h"
#include "app/meetings/NotesShare.h"
#include "app/ui/KeyedListModel.h"
#include "bench/BenchStats.h"
#include "core/meetings/MeetingLibraryIndex.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace {

using namespace lumavert;

constexpr int kMeetings = 2000;
// 30 minutes, a line every 5 s.
constexpr int kLinesPerMeeting = 360;
constexpr int kPdfLines = 3000;

const QStringList& words()
{
    static const QStringList list = QStringLiteral(
        "so the budget for next quarter looks fine but we still need the design review before "
        "thursday and someone should send the notes to the client after this call okay thanks "
        "café über straße the roadmap hiring plan launch date pricing page onboarding flow")
                                        .split(u' ');
    return list;
}

QString sentence(std::mt19937& random, int shortest, int longest)
{
    std::uniform_int_distribution<int> pick(0, int(words().size()) - 1);
    std::uniform_int_distribution<int> length(shortest, longest);
    QStringList text;
    for (int w = length(random); w > 0; --w)
        text << words()[pick(random)];
    return text.join(u' ');
}

Meeting generated(int index, const QDateTime& now, std::mt19937& random, int lines)
{
    Meeting meeting(QUuid::createUuid(), now.addSecs(-3600LL * index), true);
    meeting.title = QStringLiteral("Weekly sync %1").arg(index);
    meeting.duration = lines * 5.0;
    meeting.status = Meeting::Status::ready();
    meeting.summary = sentence(random, 20, 40);
    meeting.keyPoints = QStringList { sentence(random, 6, 12), sentence(random, 6, 12) };
    meeting.decisions = QStringList { sentence(random, 5, 10) };
    meeting.openQuestions = QStringList { sentence(random, 5, 10) };
    meeting.actionItems = QStringList { QStringLiteral("Robin: ") + sentence(random, 4, 8),
        QStringLiteral("Sam: ") + sentence(random, 4, 8) };
    meeting.topics = std::vector<Meeting::Topic> { { QStringLiteral("Plan"), 30.0,
        { sentence(random, 5, 9), sentence(random, 5, 9) } } };
    const QString speakers[]
        = { QStringLiteral("You"), QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2") };
    for (int n = 0; n < lines; ++n)
        meeting.transcript.push_back({ speakers[n % 3], sentence(random, 6, 18), n * 5.0 });
    // A word that only a few meetings hold, for the long search.
    if (index % 200 == 7)
        meeting.transcript[size_t(lines / 2)].text += QStringLiteral(" zeppelin");
    return meeting;
}

struct Library
{
    QTemporaryDir dir;
    std::shared_ptr<MeetingStore> store;
    std::unique_ptr<test::FakePageActions> actions;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC) };
    std::vector<QUuid> ids;
    double residentBeforeMiB = 0;
};

Library& library()
{
    static Library* made = [] {
        test::freshDefaults();
        auto* lib = new Library;
        lib->store = std::make_shared<MeetingStore>(lib->dir.filePath(QStringLiteral("meetings")));
        lib->actions = std::make_unique<test::FakePageActions>(lib->store);
        std::mt19937 random(13);
        for (int i = 0; i < kMeetings; ++i) {
            const Meeting meeting = generated(i, lib->clock.now(), random, kLinesPerMeeting);
            (void)lib->store->save(meeting);
            if (i % 10 == 0)
                lib->store->saveMyNotes(
                    MyNotes { { { sentence(random, 4, 10), 60.0 } } }, meeting.id);
            lib->ids.push_back(meeting.id);
        }
        lib->residentBeforeMiB = bench::residentMiB();
        return lib;
    }();
    return *made;
}

// Runs the event loop until `done` holds, checking whenever the page's list or work changes.
template<typename Done> void waitUntil(const MeetingsPageModel& page, Done&& done)
{
    if (done())
        return;
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&page.rowModel(), &KeyedListModel::countChanged, &loop, check);
    QObject::connect(&page, &MeetingsPageModel::listChanged, &loop, check);
    QObject::connect(&page, &MeetingsPageModel::workingChanged, &loop, check);
    loop.exec();
}

void settle(const MeetingsPageModel& page)
{
    waitUntil(page, [&] { return !page.working(); });
}

struct Opened
{
    std::unique_ptr<MeetingsPageModel> page;
    // To every row shown, and to every record checked against its files.
    double rowsMs = 0;
    double settledMs = 0;
};

Opened openPage()
{
    Library& lib = library();
    QElapsedTimer timer;
    timer.start();
    Opened opened;
    opened.page = std::make_unique<MeetingsPageModel>(MeetingsPageModel::Services { lib.store,
        lib.actions.get(), nullptr, &lib.clock, UserDefaults::standard(),
        std::make_shared<FakeFileDialogs>(), QStringLiteral("Robin Vale") });
    opened.page->pageShown();
    waitUntil(*opened.page, [&] { return opened.page->rowModel().count() >= kMeetings; });
    opened.rowsMs = double(timer.nsecsElapsed()) / 1e6;
    settle(*opened.page);
    opened.settledMs = double(timer.nsecsElapsed()) / 1e6;
    return opened;
}

QString indexFolder()
{
    return QFileInfo(MeetingLibraryIndex::defaultPath(*library().store)).absolutePath();
}

// The library with its index made, as every opening after the first finds it.
void indexed()
{
    static const bool made = [] {
        openPage();
        return true;
    }();
    (void)made;
}

double folderMiB(const QString& folder)
{
    qint64 bytes = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden); it.hasNext();)
        bytes += QFileInfo(it.next()).size();
    return double(bytes) / (1024.0 * 1024.0);
}

// The first opening after the index went (a new installation, or its file lost): the rows come
// batch by batch as the records are read, and the index is made meanwhile.
void BM_FirstOpenMakesTheIndex(benchmark::State& state)
{
    library();
    std::vector<double> first;
    std::vector<double> all;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(indexFolder()).removeRecursively();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto page
            = std::make_unique<MeetingsPageModel>(MeetingsPageModel::Services { library().store,
                library().actions.get(), nullptr, &library().clock, UserDefaults::standard(),
                std::make_shared<FakeFileDialogs>(), QStringLiteral("Robin Vale") });
        page->pageShown();
        waitUntil(*page, [&] { return page->rowModel().count() > 0; });
        first.push_back(double(timer.nsecsElapsed()) / 1e6);
        settle(*page);
        all.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.counters["rows"] = page->rowModel().count();
    }
    bench::addPercentiles(state, first, "first_rows_");
    bench::addPercentiles(state, all, "indexed_");
    bench::addLoad(state);
    state.counters["index_MiB"] = folderMiB(indexFolder());
}

void BM_PageOpenToRows(benchmark::State& state)
{
    indexed();
    int rows = 0;
    std::vector<double> ms;
    std::vector<double> settled;
    for (auto _ : state) {
        const Opened opened = openPage();
        rows = opened.page->rowModel().count();
        ms.push_back(opened.rowsMs);
        settled.push_back(opened.settledMs);
    }
    bench::addPercentiles(state, ms);
    bench::addPercentiles(state, settled, "checked_");
    bench::addLoad(state);
    state.counters["rows"] = rows;
}

QString typed(int chars)
{
    // "b" and "bud" keep nearly every meeting, "zeppelin" a few.
    return chars == 8 ? QStringLiteral("zeppelin") : QStringLiteral("budget").left(chars);
}

// The query of `range(0)` characters into the cleared field, timed from its last edit to its
// results applied; with `keysFirst`, the keys before the last are typed first, `gapMs` apart.
void timeToResults(benchmark::State& state, bool keysFirst, int gapMs)
{
    const QString query = typed(int(state.range(0)));
    indexed();
    const Opened opened = openPage();
    MeetingsPageModel& page = *opened.page;
    std::vector<double> ms;
    int rows = 0;
    for (auto _ : state) {
        for (qsizetype key = 1; keysFirst && key < query.size(); ++key) {
            page.setQuery(query.left(key));
            if (gapMs > 0) {
                QEventLoop pause;
                QTimer::singleShot(gapMs, &pause, &QEventLoop::quit);
                pause.exec();
            }
        }
        QElapsedTimer timer;
        timer.start();
        page.setQuery(query);
        settle(page);
        rows = page.rowModel().count();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        page.setQuery(QString());
        settle(page);
        state.ResumeTiming();
    }
    bench::addPercentiles(state, ms);
    bench::addLoad(state);
    state.counters["chars"] = double(query.size());
    state.counters["rows"] = rows;
}

// From the edit of the cleared field to its results applied: the query pasted, or typed by keys
// that each waited for their own results (the page searches on every edit, with no pause).
void BM_TypedQueryToResults(benchmark::State& state)
{
    timeToResults(state, false, 0);
    state.counters["goal_ms"] = 50;
}

// The query typed a key at a time, `range(1)` ms apart (the event loop running between keys, as
// in the window), timed from the last key to its results applied; no results of an earlier key
// may stand at the end.
void BM_KeysTypedToResults(benchmark::State& state)
{
    const int gapMs = int(state.range(1));
    timeToResults(state, true, gapMs);
    state.counters["gap_ms"] = gapMs;
}

// One record written by someone else (a rename), then handed to the page as the store's change
// notice does: the list shows the new row.
void BM_ChangedRecordToList(benchmark::State& state)
{
    Library& lib = library();
    indexed();
    const Opened opened = openPage();
    MeetingsPageModel& page = *opened.page;
    const QUuid id = lib.ids[size_t(kMeetings / 2)];
    const QString key = id.toString(QUuid::WithoutBraces);
    int round = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        const QString title = QStringLiteral("Renamed %1").arg(++round);
        lib.store->update(id, [&](Meeting& stored) { stored.title = title; });
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        page.meetingChanged(key);
        waitUntil(page, [&] {
            const int row = page.rowModel().indexOf(key);
            return row >= 0 && page.rowModel().value(row, QStringLiteral("title")) == title;
        });
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        settle(page);
        state.ResumeTiming();
    }
    bench::addPercentiles(state, ms);
    bench::addLoad(state);
}

void BM_PdfExport3000Lines(benchmark::State& state)
{
    std::mt19937 random(17);
    const Meeting meeting = generated(0, QDateTime::currentDateTimeUtc(), random, kPdfLines);
    const MyNotes notes { { { QStringLiteral("Ask Ana about the venue"), 75.0 } } };
    const NotesShare::PdfSetup setup = NotesShare::PdfSetup::current();
    qsizetype bytes = 0;
    bench::timeCalls(state, [&] {
        const auto pdf = NotesShare::pdf(meeting, notes, setup);
        bytes = pdf ? pdf->size() : -1;
        benchmark::DoNotOptimize(bytes);
    });
    state.counters["lines"] = kPdfLines;
    state.counters["kbytes"] = double(bytes) / 1024.0;
}

void BM_ResidentMemoryWithPageOpen(benchmark::State& state)
{
    Library& lib = library();
    indexed();
    std::unique_ptr<MeetingsPageModel> page;
    for (auto _ : state) {
        page.reset();
        page = openPage().page;
        benchmark::DoNotOptimize(page->rowModel().count());
    }
    state.counters["resident_MiB"] = bench::residentMiB();
    state.counters["before_open_MiB"] = lib.residentBeforeMiB;
    // The texts before the transcripts are in memory from the opening; a search reads the
    // transcripts it needs from the index's file.
    page->setQuery(QStringLiteral("zeppelin"));
    settle(*page);
    page->setQuery(QStringLiteral("b"));
    settle(*page);
    state.counters["after_search_MiB"] = bench::residentMiB();
    state.counters["rows"] = page->rowModel().count();
    bench::addLoad(state);
}

} // namespace

BENCHMARK(BM_FirstOpenMakesTheIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PageOpenToRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_TypedQueryToResults)
    ->Arg(1)
    ->Arg(3)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_KeysTypedToResults)
    ->Args({ 3, 0 })
    ->Args({ 8, 0 })
    ->Args({ 3, 80 })
    ->Args({ 8, 80 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_ChangedRecordToList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_PdfExport3000Lines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ResidentMemoryWithPageOpen)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv)
{
    // The PDF is laid out in screen units: a screen is needed, not a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
