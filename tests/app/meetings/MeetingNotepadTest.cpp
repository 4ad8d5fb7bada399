#include "app/meetings/MeetingNotepad.h"
#include "app/meetings/MeetingDetailModel.h"
#include "app/meetings/MyNotesDocuments.h"
#include "core/foundation/NotificationCenter.h"
#include "core/meetings/MeetingText.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Line = MyNotes::Line;

// The notepad over a temporary store, the shared notes documents, in-memory defaults and a
// fake clock; the controller's published state is handed in as the bridge would.
class MeetingNotepadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        documents = std::make_shared<MyNotesDocuments>(store, &clock);
        notepad = std::make_unique<MeetingNotepad>(
            MeetingNotepad::Services { documents, &clock, UserDefaults::standard() });
    }

    Meeting seed(const QString& title, const QDateTime& start)
    {
        Meeting meeting = test::readyMeeting(title, start);
        EXPECT_TRUE(store->save(meeting).has_value());
        return meeting;
    }
    // A recording of `meeting` that began `seconds` ago.
    MeetingNotepad::State recording(const Meeting& meeting, int seconds = 0) const
    {
        MeetingNotepad::State state;
        state.recordingID = meeting.id;
        state.recordingSince = clock.now().addSecs(-seconds);
        state.lastMeetingID = meeting.id;
        Meeting shown = meeting;
        shown.status = Meeting::Status::recording();
        shown.summary.clear();
        state.shownMeeting = shown;
        return state;
    }
    static MeetingNotepad::State after(const Meeting& meeting)
    {
        MeetingNotepad::State state;
        state.lastMeetingID = meeting.id;
        state.shownMeeting = meeting;
        return state;
    }
    void pass(std::chrono::milliseconds by)
    {
        clock.advance(by);
        QCoreApplication::processEvents();
    }
    std::vector<Line> stored(const Meeting& meeting) const
    {
        return store->loadMyNotes(meeting.id).lines;
    }
    bool notesFileExists(const Meeting& meeting) const
    {
        return QFileInfo::exists(store->fileURL(meeting.id, QStringLiteral("my-notes.json")));
    }

    QTemporaryDir dir;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC) };
    std::shared_ptr<MeetingStore> store;
    std::shared_ptr<MyNotesDocuments> documents;
    std::unique_ptr<MeetingNotepad> notepad;
};

TEST_F(MeetingNotepadTest, TypingIsSavedOnceAfterAQuietMomentWithTheTimeOfEachLinesLastEdit)
{
    const Meeting meeting = seed(QStringLiteral("Plan"), clock.now());
    notepad->setState(recording(meeting, 125));
    notepad->appeared();
    // Each step: what the editor holds after a burst of typing, the pause after it, and the
    // lines on disk after the pause.
    const struct
    {
        const char* what;
        QString text;
        std::chrono::milliseconds pause;
        std::vector<Line> lines;
    } steps[] = {
        { "a burst is written once, 0.4 s after its last key", QStringLiteral("agenda"), 399ms,
            {} },
        { "the burst's last text", QStringLiteral("agenda item"), 400ms,
            { { QStringLiteral("agenda item"), 125.4 + 0.399 } } },
        { "an unchanged line keeps its time; a new one takes now's, a blank one none",
            QStringLiteral("agenda item\n\nbudget"), 400ms,
            { { QStringLiteral("agenda item"), 125.4 + 0.399 }, { QString(), std::nullopt },
                { QStringLiteral("budget"), 125.4 + 0.399 + 0.4 } } },
        { "changing a character gives the line the time of that change",
            QStringLiteral("agenda items\n\nbudget"), 400ms,
            { { QStringLiteral("agenda items"), 125.4 + 0.399 + 0.8 }, { QString(), std::nullopt },
                { QStringLiteral("budget"), 125.4 + 0.399 + 0.4 } } },
        { "a repeated line takes now's time, the stored one keeps its own",
            QStringLiteral("agenda items\nbudget\nbudget\nbudget"), 400ms,
            { { QStringLiteral("agenda items"), 125.4 + 0.399 + 0.8 },
                { QStringLiteral("budget"), 125.4 + 0.399 + 0.4 },
                { QStringLiteral("budget"), 125.4 + 0.399 + 1.2 },
                { QStringLiteral("budget"), 125.4 + 0.399 + 1.2 } } },
        { "deleting everything keeps one empty line", QString(), 400ms,
            { { QString(), std::nullopt } } },
    };
    // The first step's text is typed at 125 s; the second's after 0.399 s more.
    pass(400ms);
    for (const auto& step : steps) {
        notepad->setNotes(step.text);
        pass(step.pause);
        const auto lines = stored(meeting);
        ASSERT_EQ(lines.size(), step.lines.size()) << step.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, step.lines[i].text) << step.what;
            ASSERT_EQ(lines[i].at.has_value(), step.lines[i].at.has_value()) << step.what;
            if (lines[i].at) {
                EXPECT_NEAR(*lines[i].at, *step.lines[i].at, 0.002) << step.what << " " << i;
            }
        }
    }
}

TEST_F(MeetingNotepadTest, TypingWithoutAPauseIsSavedTwoSecondsAfterTheFirstUnsavedKey)
{
    const Meeting meeting = seed(QStringLiteral("Plan"), clock.now());
    notepad->setState(recording(meeting, 10));
    notepad->appeared();
    // A key every 0.3 s never leaves the 0.4 s pause; each key's text is "x" repeated.
    QString typed;
    const auto typeFor = [&](std::chrono::milliseconds span) {
        for (auto spent = 0ms; spent < span; spent += 300ms) {
            typed += u'x';
            notepad->setNotes(typed);
            pass(300ms);
        }
    };
    typeFor(1800ms);
    EXPECT_FALSE(notesFileExists(meeting)) << "before 2 s nothing forces a write";
    typeFor(300ms);
    ASSERT_TRUE(notesFileExists(meeting));
    // The write at 2 s holds the keys up to then: the seventh came at 1.8 s.
    ASSERT_EQ(stored(meeting).size(), 1u);
    EXPECT_EQ(stored(meeting)[0].text, QString(7, u'x'));
    // The next window opens with the next key, not with the write.
    typeFor(1800ms);
    EXPECT_EQ(stored(meeting)[0].text, QString(7, u'x'));
    typeFor(300ms);
    EXPECT_EQ(stored(meeting)[0].text, QString(14, u'x'));
}

TEST_F(MeetingNotepadTest, NotesTypedAfterTheStopHaveNoTimeAndEarlierOnesKeepTheirs)
{
    const Meeting meeting = seed(QStringLiteral("Plan"), clock.now());
    notepad->setState(recording(meeting, 60));
    notepad->appeared();
    notepad->setNotes(QStringLiteral("during"));
    pass(400ms);
    notepad->setState(after(meeting));
    notepad->setNotes(QStringLiteral("during\nafter"));
    pass(400ms);
    EXPECT_EQ(stored(meeting),
        (std::vector<Line> {
            { QStringLiteral("during"), 60.0 }, { QStringLiteral("after"), {} } }));
}

TEST_F(MeetingNotepadTest, LineTimesBeforeTheRecordingOrNotANumberReadZero)
{
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    const struct
    {
        const char* what;
        QDateTime since;
        QDateTime now;
        double seconds;
    } cases[] = {
        { "two minutes in", start, start.addSecs(120), 120 },
        { "a start in the future (the clock went back)", start.addSecs(30), start, 0 },
        { "no start", QDateTime(), start, 0 },
        { "no now", start, QDateTime(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyNotesDocument::lineTime(c.since, c.now), c.seconds) << c.what;

    // A stored time that is not finite or is negative shows as 0:00 where lines are listed.
    MyNotes notes;
    notes.lines = { { QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN() },
        { QStringLiteral("minus"), -5.0 },
        { QStringLiteral("inf"), std::numeric_limits<double>::infinity() } };
    EXPECT_EQ(notes.timedLines(),
        (QStringList { QStringLiteral("[00:00] nan"), QStringLiteral("[00:00] minus"),
            QStringLiteral("[00:00] inf") }));
}

TEST_F(MeetingNotepadTest, ThePageAndTheNotepadShareOneDocumentAndWriteOnce)
{
    const Meeting meeting = seed(QStringLiteral("Plan"), clock.now());
    notepad->setState(after(meeting));
    notepad->appeared();
    auto page = std::make_unique<MeetingDetailModel>(meeting,
        MeetingDetailModel::Services { store, nullptr, &clock, UserDefaults::standard(), nullptr,
            nullptr, QStringLiteral("Robin"), nullptr, documents.get() });

    notepad->setNotes(QStringLiteral("from the notepad"));
    EXPECT_EQ(page->myNotes(), QStringLiteral("from the notepad"));
    pass(200ms);
    // The page's own change replaces the notepad's pending one: one write, its text.
    page->setMyNotes(QStringLiteral("from the page"));
    EXPECT_EQ(notepad->notes(), QStringLiteral("from the page"));
    pass(300ms);
    EXPECT_FALSE(notesFileExists(meeting));
    pass(100ms);
    EXPECT_EQ(stored(meeting), (std::vector<Line> { { QStringLiteral("from the page"), {} } }));

    // Leaving the page while the notepad stays open loses nothing and writes nothing again.
    page.reset();
    notepad->setNotes(QStringLiteral("after the page"));
    pass(400ms);
    EXPECT_EQ(stored(meeting), (std::vector<Line> { { QStringLiteral("after the page"), {} } }));
}

TEST_F(MeetingNotepadTest, APendingSaveIsWrittenOnAMeetingChangeAndAtQuitNeverForALoad)
{
    const Meeting first = seed(QStringLiteral("First"), clock.now().addSecs(-7200));
    const Meeting second = seed(QStringLiteral("Second"), clock.now());
    MyNotes earlier;
    earlier.lines = { { QStringLiteral("kept"), 12.0 } };
    store->saveMyNotes(earlier, second.id);
    const QDateTime secondWritten
        = QFileInfo(store->fileURL(second.id, QStringLiteral("my-notes.json"))).lastModified();

    notepad->setState(after(first));
    notepad->appeared();
    // Loading the first meeting writes nothing.
    pass(1s);
    EXPECT_FALSE(notesFileExists(first));

    // The first meeting's page is open too: its document outlives the notepad's move.
    MeetingDetailModel page(first,
        MeetingDetailModel::Services { store, nullptr, &clock, UserDefaults::standard(), nullptr,
            nullptr, QStringLiteral("Robin"), nullptr, documents.get() });
    notepad->setNotes(QStringLiteral("typed for the first"));
    pass(100ms);
    // The notepad moves to the second meeting before the delay: the first's notes are written
    // at once, the second's are shown and not written again.
    notepad->setState(recording(second, 30));
    EXPECT_EQ(stored(first), (std::vector<Line> { { QStringLiteral("typed for the first"), {} } }));
    EXPECT_EQ(notepad->notes(), QStringLiteral("kept"));
    pass(1s);
    EXPECT_EQ(stored(second), earlier.lines);
    EXPECT_EQ(QFileInfo(store->fileURL(second.id, QStringLiteral("my-notes.json"))).lastModified(),
        secondWritten);

    // At quit the pending save is written without waiting.
    notepad->setNotes(QStringLiteral("kept\nlast words"));
    documents->flushAll();
    EXPECT_EQ(stored(second),
        (std::vector<Line> {
            { QStringLiteral("kept"), 12.0 }, { QStringLiteral("last words"), 31.0 } }));
}

// Notes typed while the disk is full stay in memory and the tab says so; they reach the disk as
// soon as a write can: at the next retry, at the quit, or after the notepad moved on.
TEST_F(MeetingNotepadTest, NotesTheDiskRefusesAreKeptSaidAndSavedOnceTheDiskTakesThem)
{
    enum class RoomBack { retry, quit, afterMovingOn };
    const struct
    {
        const char* what;
        RoomBack how;
    } cases[] = {
        { "the retry while unsaved", RoomBack::retry },
        { "the quit", RoomBack::quit },
        { "the retry of notes no editor shows", RoomBack::afterMovingOn },
    };
    const QString notSaved = QStringLiteral("Not saved: the disk is full");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Meeting meeting = seed(QStringLiteral("Full"), clock.now());
        const Meeting next = seed(QStringLiteral("Next"), clock.now());
        notepad->setState(recording(meeting, 30));
        notepad->appeared();
        {
            test::FullDisk full;
            ASSERT_TRUE(full.isFull());
            notepad->setNotes(QStringLiteral("ship Friday"));
            pass(MyNotesDocument::saveDelay);
            EXPECT_EQ(notepad->notesNotSaved(), notSaved);
            notepad->setNotes(QStringLiteral("ship Friday\ncall Ana"));
            pass(MyNotesDocument::retryDelay);
            EXPECT_EQ(notepad->notesNotSaved(), notSaved);
            // A quit that cannot save them says so.
            EXPECT_FALSE(documents->flushAll());
            EXPECT_EQ(notepad->notes(), QStringLiteral("ship Friday\ncall Ana"));
            if (c.how == RoomBack::afterMovingOn) {
                notepad->setState(after(next));
                EXPECT_EQ(notepad->notesNotSaved(), QString());
            }
        }
        EXPECT_TRUE(stored(meeting).empty());
        if (c.how == RoomBack::quit)
            EXPECT_TRUE(documents->flushAll());
        else
            pass(MyNotesDocument::retryDelay);
        EXPECT_EQ(stored(meeting),
            (std::vector<Line> {
                { QStringLiteral("ship Friday"), 30.0 }, { QStringLiteral("call Ana"), 30.4 } }));
        EXPECT_EQ(notepad->notesNotSaved(), QString());
        notepad->setState({});
    }
}

TEST_F(MeetingNotepadTest, ADeletedMeetingIsNeverBroughtBackByItsNotes)
{
    const struct
    {
        const char* what;
        bool toldOfTheDelete;
    } cases[] = {
        { "deleted by the page, which tells the document", true },
        { "deleted elsewhere: its folder is gone", false },
    };
    for (const auto& c : cases) {
        const Meeting meeting = seed(QStringLiteral("Gone"), clock.now());
        notepad->setState(after(meeting));
        notepad->appeared();
        notepad->setNotes(QStringLiteral("typed just before the delete"));
        store->remove(meeting.id);
        if (c.toldOfTheDelete)
            documents->discard(meeting.id);
        pass(1s);
        documents->flushAll();
        EXPECT_FALSE(QDir(store->folderURL(meeting.id)).exists()) << c.what;
        notepad->setState({});
    }
}

TEST_F(MeetingNotepadTest, WithNoMeetingTypingStaysInTheEditorUntilAMeetingLoads)
{
    notepad->appeared();
    notepad->setNotes(QStringLiteral("loose"));
    pass(1s);
    EXPECT_EQ(notepad->notes(), QStringLiteral("loose"));
    EXPECT_FALSE(QDir(store->root()).exists() && !QDir(store->root()).isEmpty());
    const Meeting meeting = seed(QStringLiteral("Plan"), clock.now());
    notepad->setState(recording(meeting));
    EXPECT_EQ(notepad->notes(), QString());
    pass(1s);
    EXPECT_FALSE(notesFileExists(meeting));
}

TEST_F(MeetingNotepadTest, TabsFollowTheMeetingTheStopAndTheToursNotifications)
{
    QStringList told;
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MeetingNotepad::tabChangedNotification),
        [&](const QVariant& object) { told << object.toString(); }, notepad.get());
    const Meeting earlier = seed(QStringLiteral("Earlier"), clock.now().addDays(-1));
    const Meeting now = seed(QStringLiteral("Now"), clock.now());

    // First display with nothing recorded: the default tab, nothing told.
    notepad->appeared();
    EXPECT_EQ(notepad->tab(), MeetingNotepad::transcriptTab);
    notepad->setState(after(earlier));
    EXPECT_EQ(notepad->tab(), MeetingNotepad::summaryTab);
    notepad->chooseTab(MeetingNotepad::notesTab);
    // A recording of another meeting opens on its live transcript.
    notepad->setState(recording(now));
    EXPECT_EQ(notepad->tab(), MeetingNotepad::transcriptTab);
    notepad->setShowAnswer(true);
    // The same meeting after the stop: the answer closes and the summary shows.
    notepad->setState(after(now));
    EXPECT_EQ(notepad->tab(), MeetingNotepad::summaryTab);
    EXPECT_FALSE(notepad->showAnswer());
    // Shown again on the same meeting: the chosen tab stays.
    notepad->chooseTab(MeetingNotepad::notesTab);
    notepad->setState(after(now));
    EXPECT_EQ(notepad->tab(), MeetingNotepad::notesTab);

    const QString show = QString::fromLatin1(MeetingNotepad::showTabNotification);
    const struct
    {
        QVariant object;
        QString tab;
    } tour[] = {
        { QStringLiteral("Transcript"), MeetingNotepad::transcriptTab },
        { QStringLiteral("Notes"), MeetingNotepad::transcriptTab },
        { 3, MeetingNotepad::transcriptTab },
        { QVariant(), MeetingNotepad::transcriptTab },
        { QStringLiteral("My notes"), MeetingNotepad::notesTab },
    };
    for (const auto& step : tour) {
        NotificationCenter::defaultCenter().post(show, step.object);
        EXPECT_EQ(notepad->tab(), step.tab) << step.object.toString().toStdString();
    }
    EXPECT_EQ(told,
        (QStringList { "Summary", "My notes", "Transcript", "Summary", "My notes", "Transcript",
            "My notes" }));

    // The tour types and asks.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(MeetingNotepad::setNotesNotification), QStringLiteral("from the tour"));
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(MeetingNotepad::setNotesNotification), 7);
    EXPECT_EQ(notepad->notes(), QStringLiteral("from the tour"));
    int catchUps = 0;
    QObject::connect(notepad.get(), &MeetingNotepad::catchUpRequested, [&] { ++catchUps; });
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(MeetingNotepad::catchUpNotification));
    EXPECT_TRUE(notepad->showAnswer());
    EXPECT_EQ(catchUps, 1);
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(MeetingNotepad::closeAnswerNotification));
    EXPECT_FALSE(notepad->showAnswer());
    pass(400ms);
    EXPECT_EQ(stored(now), (std::vector<Line> { { QStringLiteral("from the tour"), {} } }));
}

TEST_F(MeetingNotepadTest, TitleChipsAndTipFollowTheShownMeeting)
{
    const Meeting yesterday = seed(QStringLiteral(""), clock.now().addDays(-1));
    // The day in the one date style of every meeting text.
    const QLocale shown = MeetingText::shownLocale();
    const QString yesterdayText
        = shown.toString(yesterday.startedAt.toLocalTime().date(), MeetingText::dateFormat(shown));
    const auto with = [&](MeetingNotepad::State state, auto change) {
        change(state);
        return state;
    };
    const auto titled = [](std::optional<QString> title) {
        return [title](MeetingNotepad::State& s) { s.shownMeeting->calendarTitle = title; };
    };
    const auto nothing = [](MeetingNotepad::State&) {};
    const struct
    {
        const char* what;
        MeetingNotepad::State state;
        QString title;
        bool placeholder;
        QString date;
    } cases[] = {
        { "nothing recorded", {}, "New note", true, "Today" },
        { "recording without a calendar title", with(recording(yesterday), nothing), "New note",
            true, yesterdayText },
        { "a calendar title of spaces is a title", with(recording(yesterday), titled("  ")), "  ",
            false, yesterdayText },
        { "an empty calendar title falls back", with(after(yesterday), titled("")),
            yesterday.defaultTitle(), false, yesterdayText },
        { "the shown meeting is not listed yet",
            with(after(yesterday), [](auto& s) { s.shownMeeting.reset(); }), "New note", true,
            "Today" },
    };
    for (const auto& c : cases) {
        notepad->setState(c.state);
        EXPECT_EQ(notepad->title(), c.title) << c.what;
        EXPECT_EQ(notepad->titleIsPlaceholder(), c.placeholder) << c.what;
        EXPECT_EQ(notepad->dateChip(), c.date) << c.what;
    }

    // The call's chip only while the call is seen; the tip while recording, not in the demo,
    // until dismissed for good.
    MeetingNotepad::State live = recording(yesterday);
    live.liveApp = QStringLiteral("Zoom");
    notepad->setState(live);
    EXPECT_EQ(notepad->appChip(), QStringLiteral("Zoom"));
    EXPECT_TRUE(notepad->tipShown());
    live.demo = true;
    notepad->setState(live);
    EXPECT_FALSE(notepad->tipShown());
    live.demo = false;
    live.liveApp.reset();
    notepad->setState(live);
    EXPECT_EQ(notepad->appChip(), QString());
    notepad->dismissTip();
    EXPECT_FALSE(notepad->tipShown());
    MeetingNotepad again({ documents, &clock, UserDefaults::standard() });
    again.setState(live);
    EXPECT_FALSE(again.tipShown());
}

TEST_F(MeetingNotepadTest, StopNeedsASecondClickWithinThreeSeconds)
{
    const Meeting meeting = seed(QStringLiteral("Plan"), clock.now());
    int stops = 0;
    QObject::connect(notepad.get(), &MeetingNotepad::stopRequested, [&] { ++stops; });
    notepad->setState(recording(meeting));
    notepad->appeared();
    // Each step: the time of a click (or of a look without a click), then what shows.
    const struct
    {
        const char* what;
        std::chrono::milliseconds at;
        bool click;
        QString text;
        int stops;
    } steps[] = {
        { "the first click asks", 0ms, true, "Stop notes?", 0 },
        { "still asking just before the reset", 2999ms, false, "Stop notes?", 0 },
        { "the reset", 3000ms, false, "Stop", 0 },
        { "a click after the reset asks again", 3200ms, true, "Stop notes?", 0 },
        { "a second click within the time stops", 4200ms, true, "Stop", 1 },
    };
    std::chrono::milliseconds now = 0ms;
    for (const auto& step : steps) {
        pass(step.at - now);
        now = step.at;
        if (step.click)
            notepad->pressStop();
        EXPECT_EQ(notepad->stopText(), step.text) << step.what;
        EXPECT_EQ(stops, step.stops) << step.what;
    }
    EXPECT_EQ(notepad->stopLabel(), QStringLiteral("Stop meeting notes"));
    notepad->pressStop();
    EXPECT_EQ(notepad->stopLabel(), QStringLiteral("Click again to stop meeting notes"));

    // Not recording: the stop does nothing.
    notepad->setState(after(meeting));
    pass(3s);
    notepad->pressStop();
    notepad->pressStop();
    EXPECT_EQ(stops, 1);
}

TEST_F(MeetingNotepadTest, TheSplitNoticeShowsForFiveSecondsAndOnlyWhenItSaysSomething)
{
    const Meeting meeting = seed(QStringLiteral("Plan"), clock.now());
    notepad->setState(recording(meeting));
    int asked = 0;
    QObject::connect(notepad.get(), &MeetingNotepad::splitRequested, [&] { ++asked; });
    notepad->split();
    EXPECT_EQ(asked, 1);
    notepad->showSplitNote(QString());
    EXPECT_EQ(notepad->splitNote(), QString());
    notepad->showSplitNote(QStringLiteral("Start notes in a call to place the notepad beside it."));
    pass(4999ms);
    EXPECT_FALSE(notepad->splitNote().isEmpty());
    pass(1ms);
    EXPECT_EQ(notepad->splitNote(), QString());
    notepad->setState(after(meeting));
    notepad->split();
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace lumavert
