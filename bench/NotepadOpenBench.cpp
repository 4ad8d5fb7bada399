// Opening the notepad on a call that has recorded for two hours: the first open (the panel, its
// view and the live transcript's turns built), a later open of the hidden panel, and one new
// line heard while the notepad shows, each beside the same figure for a call that has just
// begun. Runs offscreen or under
// scripts/desktop-session; the first argument is the number of rounds (20).

#include "app/meetings/MeetingNotepad.h"
#include "app/meetings/MeetingNotesPanel.h"
#include "app/meetings/MyNotesDocuments.h"
#include "app/meetings/NotepadSummaryModel.h"
#include "app/meetings/NotepadTranscriptModel.h"
#include "app/pill/PillWindow.h"
#include "bench/BenchStats.h"
#include "platform/WindowMover.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/meetings/FakeNotepadSource.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace lumavert;

namespace {

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

void spin(int ms)
{
    const auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (SteadyClock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A recording `seconds` long, as the controller tells the notepad and its tabs: a line every 4
// seconds, two speakers taking turns.
void record(test::FakeNotepadSource& source, double seconds, const QDateTime& now)
{
    Meeting meeting(QUuid::createUuid(), now.addSecs(-qint64(seconds)), true);
    meeting.calendarTitle = QStringLiteral("Quarterly planning");
    meeting.status = Meeting::Status::recording();
    std::vector<Meeting::Segment> lines;
    for (double at = 0; at < seconds; at += 4)
        lines.push_back({ int(at / 60) % 2 ? QStringLiteral("You") : QStringLiteral("Speaker 1"),
            QStringLiteral("We went through the numbers for the next quarter once more."), at });
    source.recordingNow = true;
    source.since = meeting.startedAt;
    source.meeting = meeting;
    source.live_ = lines;
    source.call = MeetingLiveCall { QStringLiteral("Zoom"), {}, std::nullopt, {} };
}

void measure(const char* what, double seconds, int rounds)
{
    QTemporaryDir dir;
    FakeClock clock;
    auto store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
    auto documents = std::make_shared<MyNotesDocuments>(store, &clock);
    std::vector<double> first;
    std::vector<double> again;
    std::vector<double> change;
    for (int round = 0; round < rounds; ++round) {
        test::FakeNotepadSource source;
        record(source, seconds, clock.now());
        auto defaults = std::make_shared<InMemoryUserDefaults>();
        NotepadTranscriptModel transcript(source, clock, defaults);
        NotepadSummaryModel summary(source, clock);
        MeetingNotepad notepad({ documents, &clock, defaults });
        notepad.follow(source);
        MeetingNotesPanel panel(notepad, WindowMover::current(), nullptr);
        panel.setTabModels(&transcript, &summary);
        auto start = SteadyClock::now();
        panel.show();
        QCoreApplication::processEvents();
        first.push_back(msSince(start));
        spin(20);
        panel.hide();
        start = SteadyClock::now();
        panel.show();
        QCoreApplication::processEvents();
        again.push_back(msSince(start));
        source.live_.push_back(
            { QStringLiteral("You"), QStringLiteral("One more line."), seconds });
        start = SteadyClock::now();
        source.tell();
        QCoreApplication::processEvents();
        change.push_back(msSince(start));
    }
    printf("%-26s lines %5zu  first open p50 %7.2f p99 %7.2f ms | open again p50 %6.2f p99 %6.2f"
           " ms | state change p50 %6.2f p99 %6.2f ms\n",
        what, size_t(seconds / 4), bench::percentile(first, 0.5), bench::percentile(first, 0.99),
        bench::percentile(again, 0.5), bench::percentile(again, 0.99),
        bench::percentile(change, 0.5), bench::percentile(change, 0.99));
}

} // namespace

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.mac.*=false"));
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    printf("load average %s, %d rounds, platform %s\n", bench::loadAverages().c_str(), rounds,
        qPrintable(QGuiApplication::platformName()));
    measure("floor: a call just begun", 4, rounds);
    measure("a 2-hour live call", 7200, rounds);
    printf("load average %s\n", bench::loadAverages().c_str());
    return 0;
}
