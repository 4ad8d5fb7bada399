// Opening the notepad on a call that has recorded for two hours: the first open (the panel and
// its view built), a later open of the hidden panel, and one published change of the
// controller's state while the notepad shows (the record with its whole live transcript handed
// over), each beside the same figure for a call that has just begun. Runs offscreen or under
// scripts/desktop-session; the first argument is the number of rounds (20).

#include "app/meetings/MeetingNotepad.h"
#include "app/meetings/MeetingNotesPanel.h"
#include "app/meetings/MyNotesDocuments.h"
#include "app/pill/PillWindow.h"
#include "bench/BenchStats.h"
#include "platform/WindowMover.h"
#include "platform/fake/FakeClock.h"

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

// A recording `seconds` long: a line every 4 seconds, two speakers taking turns.
MeetingNotepad::State recording(double seconds, const QDateTime& now)
{
    Meeting meeting(QUuid::createUuid(), now.addSecs(-qint64(seconds)), true);
    meeting.calendarTitle = QStringLiteral("Quarterly planning");
    meeting.status = Meeting::Status::recording();
    for (double at = 0; at < seconds; at += 4)
        meeting.transcript.push_back({ int(at / 60) % 2 ? QStringLiteral("You")
                                                        : QStringLiteral("Speaker 1"),
            QStringLiteral("We went through the numbers for the next quarter once more."), at });
    MeetingNotepad::State state;
    state.recordingID = meeting.id;
    state.recordingSince = meeting.startedAt;
    state.lastMeetingID = meeting.id;
    state.shownMeeting = meeting;
    state.liveApp = QStringLiteral("Zoom");
    return state;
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
        MeetingNotepad notepad({ documents, &clock, nullptr });
        MeetingNotepad::State state = recording(seconds, clock.now());
        notepad.setState(state);
        MeetingNotesPanel panel(notepad, WindowMover::current(), nullptr);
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
        state.shownMeeting->transcript.push_back(
            { QStringLiteral("You"), QStringLiteral("One more line."), seconds });
        start = SteadyClock::now();
        notepad.setState(state);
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
