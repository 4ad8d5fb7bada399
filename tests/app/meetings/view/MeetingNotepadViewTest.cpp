#include "app/meetings/MeetingNotepad.h"
#include "app/meetings/MeetingNotesPanel.h"
#include "app/meetings/MyNotesDocuments.h"
#include "app/meetings/NotepadSummaryModel.h"
#include "app/meetings/NotepadTranscriptModel.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "app/pill/PillWindow.h"
#include "app/ui/AppearanceMode.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWindowMover.h"
#include "tests/app/meetings/FakeNotepadSource.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

// The notepad's view offscreen over its model, in each tab and state, light and dark, with no
// QML warning; with LUMAVERT_SCREENSHOT_DIR set each is saved for a person to look at.
class MeetingNotepadViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        documents = std::make_shared<MyNotesDocuments>(store, &clock);
        notepad = std::make_unique<MeetingNotepad>(
            MeetingNotepad::Services { documents, &clock, UserDefaults::standard() });
        meeting = test::readyMeeting(QStringLiteral("Release planning"), clock.now());
        meeting.calendarTitle = QStringLiteral("Release planning");
        ASSERT_TRUE(store->save(meeting).has_value());
    }
    void TearDown() override { sharedStore().setAppearance(AppearanceMode::system); }

    MeetingNotepad::State recording() const
    {
        MeetingNotepad::State state;
        state.recordingID = meeting.id;
        state.recordingSince = clock.now().addSecs(-90);
        state.lastMeetingID = meeting.id;
        Meeting shown = meeting;
        shown.status = Meeting::Status::recording();
        shown.summary.clear();
        state.shownMeeting = shown;
        state.liveApp = QStringLiteral("Zoom");
        return state;
    }
    MeetingNotepad::State after() const
    {
        MeetingNotepad::State state;
        state.lastMeetingID = meeting.id;
        state.shownMeeting = meeting;
        return state;
    }
    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { MeetingsModule::prepare(engine); }, QSize(440, 720));
    }
    QQuickItem* load(QmlHarness& h)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("notepadModel"), notepad.get());
        return h.load("import QtQuick\nimport Lumavert.Meetings\n"
                      "MeetingNotepadView { width: 440; height: 720; notepad: notepadModel }\n");
    }
    static void save(QmlHarness& h, const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.settle();
        h.grab().save(QDir(shots).filePath(QStringLiteral("notepad-%1.png").arg(name)));
    }
    static bool shown(QmlHarness& h, const QString& name)
    {
        auto* item = h.find(name);
        return item && item->isVisible();
    }
    static QString textOf(QmlHarness& h, const QString& name)
    {
        auto* item = h.find<QObject>(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
    static void click(QmlHarness& h, const QString& name)
    {
        auto* item = h.find(name);
        ASSERT_TRUE(item) << name.toStdString();
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        h.settle();
    }

    QTemporaryDir dir;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(15, 30), Qt::UTC) };
    std::shared_ptr<MeetingStore> store;
    std::shared_ptr<MyNotesDocuments> documents;
    std::unique_ptr<MeetingNotepad> notepad;
    Meeting meeting;
};

TEST_F(MeetingNotepadViewTest, EveryTabAndStateDrawsInBothAppearancesWithoutWarnings)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        UserDefaults::standard()->remove(MeetingNotepad::tipSeenKey);
        notepad = std::make_unique<MeetingNotepad>(
            MeetingNotepad::Services { documents, &clock, UserDefaults::standard() });
        store->saveMyNotes(MyNotes {}, meeting.id);
        auto h = harness();
        ASSERT_TRUE(load(h));
        notepad->appeared();
        h.settle();

        // Nothing recorded yet.
        EXPECT_FALSE(shown(h, "notepadSplit"));
        EXPECT_FALSE(shown(h, "notepadOpen"));
        EXPECT_EQ(textOf(h, "notepadTitle"), QStringLiteral("New note"));
        EXPECT_EQ(textOf(h, "notepadDateChip"), QStringLiteral("Today"));
        EXPECT_FALSE(shown(h, "notepadAppChip"));
        EXPECT_FALSE(shown(h, "notepadTip"));
        EXPECT_TRUE(shown(h, "notepadTranscript"));
        EXPECT_FALSE(shown(h, "notepadStop"));
        EXPECT_FALSE(shown(h, "notepadNotesOn"));
        EXPECT_TRUE(shown(h, "notepadAskRow"));
        save(h, "empty-" + suffix);

        // A call records: its header buttons, chips, tip, stop and reminder.
        notepad->setState(recording());
        h.settle();
        EXPECT_TRUE(shown(h, "notepadSplit"));
        EXPECT_TRUE(shown(h, "notepadOpen"));
        EXPECT_EQ(textOf(h, "notepadTitle"), QStringLiteral("Release planning"));
        EXPECT_TRUE(shown(h, "notepadAppChip"));
        EXPECT_TRUE(shown(h, "notepadTip"));
        EXPECT_TRUE(shown(h, "notepadStop"));
        EXPECT_TRUE(shown(h, "notepadNotesOn"));
        EXPECT_TRUE(shown(h, "notepadTranscript"));
        save(h, "recording-transcript-" + suffix);

        click(h, "notepadTab-My notes");
        EXPECT_EQ(notepad->tab(), MeetingNotepad::notesTab);
        EXPECT_TRUE(shown(h, "notepadNotesEditor"));
        EXPECT_TRUE(shown(h, "notepadNotesPlaceholder"));
        save(h, "recording-notes-empty-" + suffix);
        notepad->setNotes(QStringLiteral("Ship the beta on Friday\nAsk Sam about the room"));
        h.settle();
        EXPECT_EQ(textOf(h, "notepadNotesEditor"), notepad->notes());
        EXPECT_FALSE(shown(h, "notepadNotesPlaceholder"));
        // A single space is text: the placeholder stays away.
        notepad->setNotes(QStringLiteral(" "));
        h.settle();
        EXPECT_FALSE(shown(h, "notepadNotesPlaceholder"));
        notepad->setNotes(QStringLiteral("Ship the beta on Friday\nAsk Sam about the room"));

        // The first stop click asks.
        click(h, "notepadStop");
        EXPECT_EQ(textOf(h, "notepadStopText"), QStringLiteral("Stop notes?"));
        save(h, "recording-stop-asks-" + suffix);
        clock.advance(3s);
        h.settle();
        EXPECT_EQ(textOf(h, "notepadStopText"), QStringLiteral("Stop"));

        click(h, "notepadTab-Summary");
        EXPECT_TRUE(shown(h, "notepadSummary"));
        EXPECT_FALSE(shown(h, "notepadTranscript"));

        // The notes stopped and were written.
        notepad->setState(after());
        h.settle();
        EXPECT_EQ(notepad->tab(), MeetingNotepad::summaryTab);
        EXPECT_FALSE(shown(h, "notepadSplit"));
        EXPECT_TRUE(shown(h, "notepadOpen"));
        EXPECT_FALSE(shown(h, "notepadStop"));
        EXPECT_FALSE(shown(h, "notepadNotesOn"));
        EXPECT_FALSE(shown(h, "notepadTip"));
        EXPECT_TRUE(shown(h, "notepadSummary"));
        save(h, "after-summary-" + suffix);

        // A right-to-left title is aligned to the trailing edge.
        MeetingNotepad::State arabic = after();
        arabic.shownMeeting->calendarTitle = QStringLiteral("اجتماع الفريق الأسبوعي");
        notepad->setState(arabic);
        h.settle();
        auto* title = h.find<QObject>(QStringLiteral("notepadTitle"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->property("horizontalAlignment").toInt(), int(Qt::AlignRight));
        save(h, "rtl-" + suffix);
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
}

// Open beside a call or after it when the appearance flips, the notepad and its tabs take the
// new one.
TEST_F(MeetingNotepadViewTest, ANotepadOpenAtAnAppearanceChangeFollowsIt)
{
    for (const bool recordingNow : { true, false }) {
        SCOPED_TRACE(recordingNow ? "recording" : "after");
        test::FakeNotepadSource source;
        source.recordingNow = recordingNow;
        source.since = clock.now().addSecs(-600);
        Meeting shown = meeting;
        if (recordingNow)
            shown.status = Meeting::Status::recording();
        source.meeting = shown;
        source.live_ = meeting.transcript;
        source.call = MeetingLiveCall { QStringLiteral("Zoom"), {}, std::nullopt, {} };
        NotepadTranscriptModel transcript(source, clock, UserDefaults::standard());
        NotepadSummaryModel summary(source, clock);
        notepad = std::make_unique<MeetingNotepad>(
            MeetingNotepad::Services { documents, &clock, UserDefaults::standard() });
        notepad->follow(source);
        expectFollowsAppearanceLive(harness, [&](QmlHarness& h) -> QQuickItem* {
            QQmlContext* context = h.engine().rootContext();
            context->setContextProperty(QStringLiteral("notepadModel"), notepad.get());
            context->setContextProperty(QStringLiteral("transcriptTabModel"), &transcript);
            context->setContextProperty(QStringLiteral("summaryTabModel"), &summary);
            QQuickItem* view
                = h.load("import QtQuick\nimport Lumavert.Meetings\n"
                         "MeetingNotepadView { width: 440; height: 720; notepad: notepadModel;"
                         " transcriptModel: transcriptTabModel; summaryModel: summaryTabModel }\n");
            notepad->appeared();
            return view;
        });
    }
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

TEST_F(MeetingNotepadViewTest, HostsTheTranscriptAndSummaryTabsOverOneSource)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        test::FakeNotepadSource source;
        source.recordingNow = true;
        source.since = clock.now().addSecs(-600);
        Meeting live = meeting;
        live.status = Meeting::Status::recording();
        source.meeting = live;
        source.live_ = meeting.transcript;
        source.call = MeetingLiveCall { QStringLiteral("Zoom"), {}, std::nullopt, {} };
        NotepadTranscriptModel transcript(source, clock, UserDefaults::standard());
        NotepadSummaryModel summary(source, clock);
        notepad = std::make_unique<MeetingNotepad>(
            MeetingNotepad::Services { documents, &clock, UserDefaults::standard() });
        notepad->follow(source);
        auto h = harness();
        h.engine().rootContext()->setContextProperty(QStringLiteral("notepadModel"), notepad.get());
        h.engine().rootContext()->setContextProperty(
            QStringLiteral("transcriptTabModel"), &transcript);
        h.engine().rootContext()->setContextProperty(QStringLiteral("summaryTabModel"), &summary);
        ASSERT_TRUE(
            h.load("import QtQuick\nimport Lumavert.Meetings\n"
                   "MeetingNotepadView { width: 440; height: 720; notepad: notepadModel;"
                   " transcriptModel: transcriptTabModel; summaryModel: summaryTabModel }\n"));
        notepad->appeared();
        h.settle();
        EXPECT_EQ(notepad->title(), QStringLiteral("Release planning"));
        EXPECT_EQ(notepad->appChip(), QStringLiteral("Zoom"));
        EXPECT_TRUE(shown(h, "notepadTranscriptTab"));
        save(h, "hosted-transcript-" + suffix);

        // The notes stop: the summary tab shows the record's state.
        source.recordingNow = false;
        source.meeting = meeting;
        source.tell();
        h.settle();
        EXPECT_EQ(notepad->tab(), MeetingNotepad::summaryTab);
        EXPECT_FALSE(shown(h, "notepadTranscriptTab"));
        EXPECT_TRUE(shown(h, "notepadSummary"));
        save(h, "hosted-summary-" + suffix);
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
}

TEST_F(MeetingNotepadViewTest, ClicksReachTheModelAndTypingReachesTheNotesFile)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    notepad->appeared();
    notepad->setState(recording());
    h.settle();
    int stops = 0;
    QObject::connect(notepad.get(), &MeetingNotepad::stopRequested, [&] { ++stops; });
    click(h, "notepadStop");
    click(h, "notepadStop");
    EXPECT_EQ(stops, 1);

    click(h, "notepadTab-My notes");
    click(h, "notepadNotesEditor");
    for (char key : std::string("typed"))
        QTest::keyClick(&h.window(), key);
    h.settle();
    EXPECT_EQ(notepad->notes(), QStringLiteral("typed"));
    clock.advance(400ms);
    h.settle();
    const auto lines = store->loadMyNotes(meeting.id).lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, QStringLiteral("typed"));
    EXPECT_TRUE(lines[0].at.has_value());

    click(h, "notepadTipSettings");
    EXPECT_FALSE(notepad->tipShown());
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

// Notes the disk refuses are said under the editor until a retry saves them.
TEST_F(MeetingNotepadViewTest, TheNotesTabSaysWhenTheNotesAreNotSaved)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    notepad->appeared();
    notepad->setState(recording());
    h.settle();
    click(h, "notepadTab-My notes");
    EXPECT_FALSE(shown(h, "notepadNotesNotSaved"));
    click(h, "notepadNotesEditor");
    for (char key : std::string("typed"))
        QTest::keyClick(&h.window(), key);
    h.settle();
    {
        const test::FullDisk full;
        ASSERT_TRUE(full.isFull());
        clock.advance(MyNotesDocument::saveDelay);
    }
    h.settle();
    EXPECT_TRUE(shown(h, "notepadNotesNotSaved"));
    EXPECT_EQ(textOf(h, "notepadNotesNotSaved"), QStringLiteral("Not saved: the disk is full"));
    EXPECT_EQ(textOf(h, "notepadNotesEditor"), QStringLiteral("typed"));

    clock.advance(MyNotesDocument::retryDelay);
    h.settle();
    EXPECT_FALSE(shown(h, "notepadNotesNotSaved"));
    ASSERT_EQ(store->loadMyNotes(meeting.id).lines.size(), 1u);
    // The store's own line about the refused write is the only one.
    QStringList others = QmlHarness::messages();
    others.removeIf([](const QString& line) { return line.contains(QLatin1String("not saved")); });
    EXPECT_TRUE(others.isEmpty()) << others.join('\n').toStdString();
}

// The close button says notes keep recording only while they do.
TEST_F(MeetingNotepadViewTest, TheCloseButtonSaysRecordingGoesOnOnlyWhileItDoes)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    notepad->appeared();
    notepad->setState(recording());
    h.settle();
    EXPECT_EQ(textOf(h, "notepadClose"), QStringLiteral("Hide the notepad. Notes keep recording."));
    notepad->setState(after());
    h.settle();
    EXPECT_EQ(textOf(h, "notepadClose"), QStringLiteral("Hide the notepad"));
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

TEST_F(MeetingNotepadViewTest, ThePanelStandsAtTheRightEdgeAndPutsTheCallBesideIt)
{
    const struct
    {
        int visible;
        int width;
    } widths[] = { { 1000, 400 }, { 1440, 432 }, { 1512, 454 }, { 2000, 520 } };
    for (const auto& w : widths)
        EXPECT_EQ(MeetingNotesPanel::notepadWidth(w.visible), w.width) << w.visible;
    const QRect visible(0, 30, 1440, 870);
    EXPECT_EQ(MeetingNotesPanel::notepadFrame(visible), QRect(1008, 30, 432, 870));
    EXPECT_EQ(MeetingNotesPanel::callFrame(visible), QRect(0, 30, 1002, 870));

    class Call final : public MeetingNotesPanel::CallApp
    {
    public:
        std::optional<qint32> pid;
        std::optional<qint32> callPid() const override { return pid; }
    };
    auto mover = std::make_shared<FakeWindowMover>();
    auto call = std::make_shared<Call>();
    MeetingNotesPanel panel(*notepad, mover, call);

    // Nothing recorded in this run: no panel is made.
    panel.show();
    EXPECT_EQ(panel.window(), nullptr);
    EXPECT_EQ(panel.placeBesideCall(), std::optional<QString>(QString()));

    notepad->setState(recording());
    panel.show();
    ASSERT_TRUE(panel.window());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.window()->input(), PillWindow::Input::onClick);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect notepadPlace = MeetingNotesPanel::notepadFrame(screen);
    EXPECT_EQ(panel.window()->geometry(), notepadPlace);

    const struct
    {
        const char* what;
        std::optional<qint32> pid;
        FakeWindowMover::Window window;
        bool supported;
        std::optional<QString> answer;
        bool moved;
    } cases[] = {
        { "no call window known", std::nullopt, {}, true, MeetingNotesPanel::noCallSentence,
            false },
        { "a full-screen call is left alone", 42, { QRect(0, 0, 800, 600), true }, true,
            MeetingNotesPanel::fullScreenSentence, false },
        { "a desktop that refuses", 42, { QRect(10, 10, 300, 200), false }, false,
            WindowMover::unsupportedSentence(), false },
        { "the call goes beside the notepad", 42, { QRect(10, 10, 300, 200), false }, true,
            std::nullopt, true },
    };
    for (const auto& c : cases) {
        call->pid = c.pid;
        mover->windows.clear();
        mover->placed.clear();
        if (c.pid)
            mover->windows.insert(*c.pid, c.window);
        mover->supported = c.supported;
        panel.window()->setGeometry(QRect(0, 0, 440, 720));
        EXPECT_EQ(panel.placeBesideCall(), c.answer) << c.what;
        EXPECT_EQ(panel.window()->geometry(), notepadPlace) << c.what;
        if (c.moved) {
            EXPECT_EQ(mover->placed,
                (std::vector<FakeWindowMover::Placed> {
                    { 42, MeetingNotesPanel::callFrame(screen) } }))
                << c.what;
        } else {
            EXPECT_TRUE(mover->placed.empty()) << c.what;
        }
    }

    // The split button's notice comes from the same place.
    call->pid.reset();
    notepad->split();
    EXPECT_EQ(notepad->splitNote(), MeetingNotesPanel::noCallSentence);

    // Hidden and minimised, it comes back as it was.
    panel.hide();
    EXPECT_FALSE(panel.isVisible());
    PillWindow* same = panel.window();
    panel.show();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.window(), same);
}

// Hidden with nothing recording, the notepad lets its view go; the next show builds it again
// over the same model, with the notes and the tab it had. While a meeting records it stays made,
// and goes once that meeting ends with it hidden.
TEST_F(MeetingNotepadViewTest, AHiddenNotepadLetsItsViewGoUnlessAMeetingRecords)
{
    MeetingNotesPanel panel(*notepad, std::make_shared<FakeWindowMover>(), nullptr);
    const auto settle = [] { test::spinUntil([] { return false; }, 50); };
    // The tab's editor is made by a loader: in the visual tree only.
    const std::function<QQuickItem*(QQuickItem*)> editorIn = [&](QQuickItem* item) -> QQuickItem* {
        if (!item || item->objectName() == QStringLiteral("notepadNotesEditor"))
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = editorIn(child))
                return found;
        return nullptr;
    };
    const auto notesShown = [&]() -> QString {
        QQuickItem* editor = panel.view() ? editorIn(panel.view()) : nullptr;
        return editor ? editor->property("text").toString() : QStringLiteral("<none>");
    };

    notepad->setState(after());
    panel.show();
    ASSERT_TRUE(panel.window());
    notepad->setNotes(QStringLiteral("Ship on Friday"));
    notepad->chooseTab(MeetingNotepad::notesTab);
    panel.hide();
    settle();
    EXPECT_EQ(panel.window(), nullptr);
    EXPECT_EQ(panel.view(), nullptr);
    panel.show();
    ASSERT_TRUE(panel.window());
    EXPECT_TRUE(panel.isVisible());
    settle();
    EXPECT_EQ(notesShown(), QStringLiteral("Ship on Friday"));
    EXPECT_EQ(notepad->tab(), MeetingNotepad::notesTab);

    notepad->setState(recording());
    PillWindow* kept = panel.window();
    panel.hide();
    settle();
    EXPECT_EQ(panel.window(), kept);
    notepad->setState(after());
    settle();
    EXPECT_EQ(panel.window(), nullptr);
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

} // namespace
} // namespace lumavert
