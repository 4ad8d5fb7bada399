// The Meetings page over a library of 2,000 recorded meetings in a store on disk, each with
// notes and a 30-minute transcript (a line every 5 s). Figures, each with the load average, p50
// and p99 in milliseconds: the page opening (every record read, the rows made and applied); a
// typed search of 1, 3 and 8 characters to the applied results (goal: each under 50 ms); one
// record changed on disk to the updated list; the PDF of a meeting with 3,000 transcript lines;
// and the resident memory with the page open, before and after a search (run that one alone:
// after the others it also counts what the allocator kept). The figures are printed, never
// checked.

#include "app/meetings/MeetingsPageModel.h"
#include "app/meetings/NotesShare.h"
#include "app/ui/KeyedListModel.h"
#include "bench/BenchStats.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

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

std::unique_ptr<MeetingsPageModel> openPage()
{
    Library& lib = library();
    auto page = std::make_unique<MeetingsPageModel>(MeetingsPageModel::Services { lib.store,
        lib.actions.get(), nullptr, &lib.clock, UserDefaults::standard(),
        std::make_shared<FakeFileDialogs>(), QStringLiteral("Robin Vale") });
    page->pageShown();
    return page;
}

void BM_PageOpenToRows(benchmark::State& state)
{
    library();
    int rows = 0;
    bench::timeCalls(state, [&] {
        const auto page = openPage();
        rows = page->rowModel().count();
        benchmark::DoNotOptimize(rows);
    });
    state.counters["rows"] = rows;
}

// From the cleared field to the results of the typed text, as one edit of the field (a paste,
// or the last keystroke's whole work: the page searches on every edit).
void BM_TypedQueryToResults(benchmark::State& state)
{
    // "b" and "bud" keep nearly every meeting, "zeppelin" a few.
    const QString query = state.range(0) == 8 ? QStringLiteral("zeppelin")
                                              : QStringLiteral("budget").left(state.range(0));
    const auto page = openPage();
    std::vector<double> ms;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        page->setQuery(query);
        rows = page->rowModel().count();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        page->setQuery(QString());
        state.ResumeTiming();
    }
    bench::addPercentiles(state, ms);
    bench::addLoad(state);
    state.counters["chars"] = double(query.size());
    state.counters["rows"] = rows;
    state.counters["goal_ms"] = 50;
}

// One record written by someone else (a rename), then handed to the page as the store's change
// notice does: the list shows the new row.
void BM_ChangedRecordToList(benchmark::State& state)
{
    Library& lib = library();
    const auto page = openPage();
    const QUuid id = lib.ids[size_t(kMeetings / 2)];
    const QString key = id.toString(QUuid::WithoutBraces);
    int round = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        lib.store->update(
            id, [&](Meeting& stored) { stored.title = QStringLiteral("Renamed %1").arg(++round); });
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        page->meetingChanged(key);
        benchmark::DoNotOptimize(page->rowModel().count());
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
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
    std::unique_ptr<MeetingsPageModel> page;
    for (auto _ : state) {
        page.reset();
        page = openPage();
        benchmark::DoNotOptimize(page->rowModel().count());
    }
    state.counters["resident_MiB"] = bench::residentMiB();
    state.counters["before_open_MiB"] = lib.residentBeforeMiB;
    // A search keeps every record's folded texts for the next one.
    page->setQuery(QStringLiteral("zeppelin"));
    state.counters["after_search_MiB"] = bench::residentMiB();
    state.counters["rows"] = page->rowModel().count();
    bench::addLoad(state);
}

} // namespace

BENCHMARK(BM_PageOpenToRows)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TypedQueryToResults)
    ->Arg(1)
    ->Arg(3)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_ChangedRecordToList)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_PdfExport3000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ResidentMemoryWithPageOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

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
