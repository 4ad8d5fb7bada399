#include "app/meetings/MeetingsPageModel.h"
#include "app/meetings/MeetingDetailModel.h"
#include "app/meetings/MyNotesDocument.h"
#include "app/meetings/NotesShare.h"
#include "app/ui/KeyedListModel.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "platform/fake/FakeFileManager.h"
#include "platform/fake/FakePasteboard.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Takes the place of the desktop's mail handler.
class MailHandler : public QObject
{
    Q_OBJECT
public:
    MailHandler() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open"); }
    ~MailHandler() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

namespace lumavert {
namespace {

using test::readyMeeting;

// The page over a temporary store, the controller's operations applied to it, a fake clock,
// save dialog and clipboard.
class MeetingsPageModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        defaults = UserDefaults::standard();
        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        actions = std::make_unique<test::FakePageActions>(store);
        dialogs = std::make_shared<FakeFileDialogs>();
        board = std::make_shared<FakePasteboard>();
        Pasteboard::install(board);
    }
    void TearDown() override { Pasteboard::install(nullptr); }

    Meeting seed(Meeting meeting)
    {
        EXPECT_TRUE(store->save(meeting).has_value());
        return meeting;
    }
    std::unique_ptr<MeetingsPageModel> page(const PageCrossfade* crossfade = nullptr)
    {
        MeetingsPageModel::Services services { store, actions.get(), nullptr, &clock, defaults,
            dialogs, QStringLiteral("Robin Vale") };
        services.crossfade = crossfade;
        auto made = std::make_unique<MeetingsPageModel>(std::move(services));
        EXPECT_TRUE(test::settle(*made));
        return made;
    }
    std::unique_ptr<MeetingDetailModel> detail(const Meeting& meeting)
    {
        return std::make_unique<MeetingDetailModel>(meeting,
            MeetingDetailModel::Services { store, actions.get(), &clock, defaults, dialogs, nullptr,
                QStringLiteral("Robin Vale") });
    }
    // Hands the stored record back, as the controller's reload does.
    void refresh(MeetingDetailModel& model) { model.setMeeting(*store->load(model.meeting().id)); }
    void pass(std::chrono::milliseconds by)
    {
        clock.advance(by);
        QCoreApplication::processEvents();
    }
    static QStringList titles(const MeetingsPageModel& model)
    {
        EXPECT_TRUE(test::settle(model));
        QStringList list;
        for (const auto& row : model.rowModel().rows())
            list << row.values.at(0).toString();
        return list;
    }
    QString exportTarget(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC) };
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<MeetingStore> store;
    std::unique_ptr<test::FakePageActions> actions;
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::shared_ptr<FakePasteboard> board;
};

TEST_F(MeetingsPageModelTest, ListsRecordedMeetingsNewestFirstAndSearchesWithSnippets)
{
    const QDateTime now = clock.now();
    seed(readyMeeting(QStringLiteral("Older"), now.addDays(-2)));
    Meeting newer = seed(readyMeeting(QStringLiteral("Newer"), now.addDays(-1)));
    Meeting voice = readyMeeting(QStringLiteral("Voice note"), now);
    voice.setKind(Meeting::Kind::voiceMessage);
    seed(voice);
    Meeting live = readyMeeting(QStringLiteral("Live"), now);
    live.status = Meeting::Status::recording();
    seed(live);
    Meeting failed = readyMeeting(QStringLiteral("Broken"), now.addDays(-3));
    failed.status = Meeting::Status::failed(QStringLiteral("The key was refused."));
    seed(failed);

    auto model = page();
    EXPECT_EQ(titles(*model), (QStringList { "Newer", "Older", "Broken" }));
    EXPECT_EQ(model->rowModel().rows().back().values.at(2).toString(), "failed");

    // Searched once before the change: the search then sees the changed record, not the old.
    model->setQuery(QStringLiteral("budget"));
    EXPECT_TRUE(titles(*model).isEmpty());
    model->setQuery(QString());
    store->update(
        newer.id, [](Meeting& stored) { stored.summary = QStringLiteral("A budget chat"); });
    model->meetingChanged(newer.id.toString(QUuid::WithoutBraces));
    model->setQuery(QStringLiteral("budget"));
    ASSERT_EQ(titles(*model), (QStringList { "Newer" }));
    EXPECT_TRUE(model->rowModel().rows().front().values.at(1).toString().contains("budget"));
    model->setQuery(QStringLiteral("no such words"));
    EXPECT_TRUE(titles(*model).isEmpty());
    EXPECT_TRUE(model->hasMeetings());
}

// The search reads notes as they were just saved on a meeting's page, and a record changed on
// disk while no page was open as it is now.
TEST_F(MeetingsPageModelTest, SearchReadsNotesJustSavedAndRecordsChangedMeanwhile)
{
    const Meeting plan = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    const Meeting retro = seed(readyMeeting(QStringLiteral("Retro"), clock.now().addDays(-1)));
    {
        auto model = page();
        model->open(plan.id.toString(QUuid::WithoutBraces));
        ASSERT_NE(model->detailModel(), nullptr);
        model->detailModel()->setMyNotes(QStringLiteral("ask Ana about the pelican"));
        pass(MyNotesDocument::saveDelay + std::chrono::milliseconds(10));
        model->setQuery(QStringLiteral("pelican"));
        ASSERT_EQ(titles(*model), (QStringList { "Plan" }));
        EXPECT_TRUE(model->rowModel().rows().front().values.at(1).toString().endsWith(
            "ask Ana about the pelican"));
    }
    store->update(retro.id,
        [](Meeting& stored) { stored.summary = QStringLiteral("The pelican came up again."); });
    auto model = page();
    model->setQuery(QStringLiteral("PELICAN"));
    EXPECT_EQ(titles(*model), (QStringList { "Plan", "Retro" }));
}

TEST_F(MeetingsPageModelTest, OneChangedRecordChangesOnlyItsRow)
{
    const QDateTime now = clock.now();
    const Meeting first = seed(readyMeeting(QStringLiteral("First"), now));
    seed(readyMeeting(QStringLiteral("Second"), now.addSecs(-60)));
    auto model = page();
    QSignalSpy resets(&model->rowModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model->rowModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy removals(&model->rowModel(), &QAbstractItemModel::rowsRemoved);

    store->update(first.id, [](Meeting& stored) { stored.title = QStringLiteral("Renamed"); });
    model->meetingChanged(first.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(titles(*model), (QStringList { "Renamed", "Second" }));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), 0);

    store->remove(first.id);
    model->meetingChanged(first.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(titles(*model), (QStringList { "Second" }));
    EXPECT_EQ(removals.count(), 1);
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(MeetingsPageModelTest, OpensOnlyRecordedMeetingsAndFallsBackWhenTheRecordGoes)
{
    const Meeting meeting = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    Meeting voice = readyMeeting(QStringLiteral("Voice"), clock.now());
    voice.setKind(Meeting::Kind::voiceMessage);
    seed(voice);
    auto model = page();

    model->takePendingOpen(voice.id);
    EXPECT_EQ(model->detail(), nullptr);
    model->takePendingOpen(meeting.id);
    ASSERT_NE(model->detailModel(), nullptr);
    EXPECT_EQ(model->detailModel()->pageTitle(), "Plan");

    store->remove(meeting.id);
    model->meetingChanged(meeting.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(test::settle(*model));
    EXPECT_EQ(model->detail(), nullptr);
    // The same record back shows its page again.
    seed(meeting);
    model->meetingChanged(meeting.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(test::settle(*model));
    EXPECT_NE(model->detail(), nullptr);
    model->back();
    EXPECT_EQ(model->detail(), nullptr);
}

// A theme change makes the page again: an open meeting stays open through it. A page made
// for any other reason (the section chosen) starts at the list.
TEST_F(MeetingsPageModelTest, AnOpenMeetingStaysOpenWhenTheThemeMakesThePageAgain)
{
    struct Crossfade final : PageCrossfade
    {
        QDateTime started;
        QDateTime lastStart() const override { return started; }
    } crossfade;
    const Meeting meeting = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    auto model = page(&crossfade);
    const struct
    {
        const char* when;
        qint64 sinceCrossfadeMs;
        bool open;
    } cases[] = { { "just after a theme change", 200, true },
        { "long after a theme change", 60000, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        model->open(meeting.id.toString(QUuid::WithoutBraces));
        ASSERT_NE(model->detail(), nullptr);
        crossfade.started = clock.now().addMSecs(-c.sinceCrossfadeMs);
        model->pageShown();
        EXPECT_EQ(model->detail() != nullptr, c.open);
    }
}

// The open meeting's page plays through a player made for that meeting when the page opens,
// one at a time, and the player goes only after the page that plays through it.
TEST_F(MeetingsPageModelTest, TheOpenMeetingPlaysThroughAPlayerMadeForIt)
{
    struct Made
    {
        QUuid meeting;
        std::vector<double> plays;
        bool gone = false;
    };
    class Playback final : public TranscriptPlayback
    {
    public:
        Playback(Made& made, MeetingsPageModel*& page)
            : m_made(made)
            , m_page(page)
        {
        }
        ~Playback() override
        {
            // The page that plays through it is gone already.
            EXPECT_TRUE(
                !m_page->detailModel() || m_page->detailModel()->meeting().id != m_made.meeting);
            m_made.gone = true;
        }
        bool available() const override { return true; }
        bool playing() const override { return false; }
        void play(double seconds) override { m_made.plays.push_back(seconds); }
        void pause() override { }

    private:
        Made& m_made;
        MeetingsPageModel*& m_page;
    };
    class Players final : public TranscriptPlaybackMaker
    {
    public:
        explicit Players(MeetingsPageModel*& page)
            : m_page(page)
        {
        }
        std::unique_ptr<TranscriptPlayback> make(const QUuid& meeting) override
        {
            made.push_back(std::make_unique<Made>(Made { meeting, {}, false }));
            return std::make_unique<Playback>(*made.back(), m_page);
        }
        std::vector<std::unique_ptr<Made>> made;

    private:
        MeetingsPageModel*& m_page;
    };

    const Meeting first = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    const Meeting second = seed(readyMeeting(QStringLiteral("Retro"), clock.now().addDays(-1)));
    MeetingsPageModel* shown = nullptr;
    Players players(shown);
    MeetingsPageModel::Services services { store, actions.get(), nullptr, &clock, defaults, dialogs,
        QStringLiteral("Robin Vale") };
    services.players = &players;
    auto model = std::make_unique<MeetingsPageModel>(std::move(services));
    shown = model.get();
    EXPECT_TRUE(players.made.empty());

    model->takePendingOpen(first.id);
    ASSERT_EQ(players.made.size(), 1u);
    EXPECT_EQ(players.made[0]->meeting, first.id);
    model->detailModel()->play(1);
    EXPECT_EQ(players.made[0]->plays, std::vector<double> { 20.0 });

    model->takePendingOpen(second.id);
    ASSERT_EQ(players.made.size(), 2u);
    EXPECT_TRUE(players.made[0]->gone);
    EXPECT_EQ(players.made[1]->meeting, second.id);
    // The same record again keeps its player.
    model->meetingChanged(second.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(test::settle(*model));
    EXPECT_EQ(players.made.size(), 2u);
    model->back();
    EXPECT_TRUE(players.made[1]->gone);
    EXPECT_EQ(model->detail(), nullptr);

    // A transcript that came as text (SRT, TXT, a Word document) has nothing to play, imported
    // as a meeting too.
    Meeting text = readyMeeting(QStringLiteral("Imported"), clock.now().addDays(-2));
    text.sourceName = QStringLiteral("standup.vtt");
    text = seed(text);
    model->takePendingOpen(text.id);
    ASSERT_NE(model->detailModel(), nullptr);
    EXPECT_EQ(players.made.size(), 2u);
    EXPECT_EQ(model->player(), nullptr);
}

TEST_F(MeetingsPageModelTest, NamesCardShowsUntilPutAwayForThatMeeting)
{
    const Meeting meeting = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    {
        auto model = detail(meeting);
        EXPECT_TRUE(model->speakersReady());
        EXPECT_TRUE(model->showsNamesCard());
        EXPECT_NE(model->namesCard(), nullptr);
        model->setBusy(true, false, false);
        EXPECT_FALSE(model->speakersReady());
        EXPECT_FALSE(model->showsNamesCard());
        model->setBusy(false, false, false);
        model->markNamesLater();
        EXPECT_FALSE(model->showsNamesCard());
        EXPECT_TRUE(model->speakersReady());
    }
    EXPECT_EQ(defaults->object(
                  "speakerNamesLater." + meeting.id.toString(QUuid::WithoutBraces).toUpper()),
        QVariant(true));
    auto reopened = detail(meeting);
    EXPECT_FALSE(reopened->showsNamesCard());
    reopened->editNames();
    EXPECT_TRUE(reopened->showsNamesCard());

    Meeting alone = readyMeeting(QStringLiteral("Solo"), clock.now());
    for (auto& line : alone.transcript)
        line.speaker = QStringLiteral("You");
    auto solo = detail(seed(alone));
    EXPECT_FALSE(solo->speakersReady());
    EXPECT_FALSE(solo->showsNamesCard());
}

// With every speaker named there is no card to tell the page: the speaker line must still
// come when the record turns ready, and go while it is rewritten.
TEST_F(MeetingsPageModelTest, SpeakersReadyIsToldWithoutANamesCard)
{
    Meeting meeting = readyMeeting(QStringLiteral("Plan"), clock.now());
    for (auto& line : meeting.transcript)
        if (line.speaker != u"You")
            line.speaker = QStringLiteral("Ana");
    meeting.status = Meeting::Status::processing();
    auto model = detail(seed(meeting));
    ASSERT_FALSE(model->speakersReady());
    QSignalSpy told(model.get(), &MeetingDetailModel::namesChanged);

    meeting.status = Meeting::Status::ready();
    model->setMeeting(meeting);
    EXPECT_TRUE(model->speakersReady());
    EXPECT_FALSE(model->showsNamesCard());
    EXPECT_GE(told.count(), 1);

    told.clear();
    model->setBusy(true, false, false);
    EXPECT_FALSE(model->speakersReady());
    EXPECT_GE(told.count(), 1);
    told.clear();
    model->setBusy(false, false, false);
    EXPECT_TRUE(model->speakersReady());
    EXPECT_GE(told.count(), 1);
}

TEST_F(MeetingsPageModelTest, LineEditsApplyOnlyToTheLineTheyBeganOn)
{
    const Meeting meeting = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    auto model = detail(meeting);
    model->beginEdit(1);
    EXPECT_EQ(model->editText(), "Friday works for me.");
    // A save for another line comes from a stale editor and writes nothing.
    model->saveLine(2, QStringLiteral("Wrong line"));
    EXPECT_EQ(model->editingIndex(), -1);
    EXPECT_TRUE(actions->calls.empty());
    EXPECT_EQ(store->load(meeting.id)->transcript, meeting.transcript);

    model->beginEdit(1);
    model->saveLine(1, QStringLiteral("  Friday suits me.\n"));
    refresh(*model);
    EXPECT_EQ(model->meeting().transcript[1].text, "Friday suits me.");
    EXPECT_EQ(model->meeting().notesOutdated, true);
    EXPECT_EQ(model->banner(), "The transcript changed since these notes were written.");

    model->beginEdit(0);
    model->saveLine(0, QStringLiteral("   "));
    refresh(*model);
    EXPECT_EQ(model->lineCount(), 3);
    // Not ready: no editing at all.
    Meeting processing = readyMeeting(QStringLiteral("Busy"), clock.now());
    processing.status = Meeting::Status::processing();
    auto busy = detail(seed(processing));
    busy->beginEdit(0);
    EXPECT_EQ(busy->editingIndex(), -1);
}

TEST_F(MeetingsPageModelTest, RenameUndoRestoresLabelsOnlyAndExpiresAfterTenSeconds)
{
    Meeting meeting = readyMeeting(QStringLiteral("Plan"), clock.now());
    meeting.summary = QStringLiteral("Speaker 1 will ship.");
    seed(meeting);
    auto model = detail(meeting);
    model->beginRename(QStringLiteral("Speaker 1"));
    EXPECT_EQ(
        model->renameSamples(), (QStringList { "Friday works for me.", "I will send the deck." }));
    EXPECT_FALSE(model->commitRename(QStringLiteral(" \t ")));
    EXPECT_TRUE(actions->calls.empty());
    EXPECT_TRUE(model->commitRename(QStringLiteral(" Sam ")));
    EXPECT_EQ(actions->calls.back(), "renameSpeaker Speaker 1  Sam ");
    refresh(*model);
    EXPECT_EQ(model->meeting().transcript[1].speaker, "Sam");
    EXPECT_EQ(model->meeting().summary, "Sam will ship.");
    EXPECT_TRUE(model->undoOffered());

    model->revertRename();
    const Meeting stored = *store->load(meeting.id);
    EXPECT_EQ(stored.transcript[1].speaker, "Speaker 1");
    EXPECT_EQ(stored.summary, "Sam will ship.");
    EXPECT_FALSE(model->undoOffered());

    model->beginRename(QStringLiteral("You"));
    model->commitRename(QStringLiteral("Robin"));
    pass(std::chrono::milliseconds(9999));
    EXPECT_TRUE(model->undoOffered());
    pass(std::chrono::milliseconds(1));
    EXPECT_FALSE(model->undoOffered());
}

// The rename's Undo puts back the speaker labels only: a line corrected or removed within its
// ten seconds keeps the correction, and the other lines their labels.
TEST_F(MeetingsPageModelTest, RenameUndoKeepsTheLinesCorrectedSinceTheRename)
{
    const Meeting meeting = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    auto model = detail(meeting);
    model->beginRename(QStringLiteral("Speaker 1"));
    ASSERT_TRUE(model->commitRename(QStringLiteral("Sam")));
    actions->editTranscriptLine(meeting.id, 2, QStringLiteral("I will send the deck tonight."));
    actions->editTranscriptLine(meeting.id, 0, QStringLiteral(" "));
    refresh(*model);
    ASSERT_TRUE(model->undoOffered());

    model->revertRename();
    const Meeting stored = *store->load(meeting.id);
    QStringList lines;
    for (const Meeting::Segment& line : stored.transcript)
        lines << line.speaker + QStringLiteral(": ") + line.text;
    EXPECT_EQ(lines,
        (QStringList { "Speaker 1: Friday works for me.",
            "Speaker 1: I will send the deck tonight.", "You: Great, thanks." }));
    EXPECT_EQ(stored.notesOutdated, true);
}

TEST_F(MeetingsPageModelTest, MyNotesSaveOnceAfterTypingStopsAndKeepTimes)
{
    const Meeting meeting = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    MyNotes notes;
    notes.lines = { { QStringLiteral("agenda"), 5.0 }, { QStringLiteral("budget"), 65.0 },
        { QStringLiteral("wrap up"), 90.0 } };
    store->saveMyNotes(notes, meeting.id);
    auto model = detail(meeting);
    EXPECT_EQ(model->myNotes(), "agenda\nbudget\nwrap up");
    model->setMyNotes(QStringLiteral("agenda\nwrap up"));
    pass(std::chrono::milliseconds(300));
    model->setMyNotes(QStringLiteral("agenda\nwrap up\nnew"));
    pass(std::chrono::milliseconds(300));
    EXPECT_EQ(store->loadMyNotes(meeting.id).lines.size(), 3u);
    pass(std::chrono::milliseconds(100));
    const auto saved = store->loadMyNotes(meeting.id).lines;
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0], (MyNotes::Line { QStringLiteral("agenda"), 5.0 }));
    EXPECT_EQ(saved[1], (MyNotes::Line { QStringLiteral("wrap up"), 90.0 }));
    EXPECT_EQ(saved[2], (MyNotes::Line { QStringLiteral("new"), std::nullopt }));

    // Leaving the page writes what was typed last.
    model->setMyNotes(QString());
    model.reset();
    const auto cleared = store->loadMyNotes(meeting.id).lines;
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0], (MyNotes::Line { QString(), std::nullopt }));
}

TEST_F(MeetingsPageModelTest, NotesTypedJustBeforeADeleteDoNotBringTheMeetingBack)
{
    const Meeting meeting = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    auto model = detail(meeting);
    model->setMyNotes(QStringLiteral("typed just before the delete"));
    model->deleteMeeting();
    pass(std::chrono::milliseconds(500));
    model.reset();
    EXPECT_FALSE(QDir(store->folderURL(meeting.id)).exists());
}

TEST_F(MeetingsPageModelTest, JumpShowsTheLineAndItsFlashEndsOnItsOwnTimer)
{
    const Meeting meeting = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    auto model = detail(meeting);
    QSignalSpy scrolls(model.get(), &MeetingDetailModel::scrollToLine);
    model->setSearch(QStringLiteral("thanks"));
    model->jump(21);
    EXPECT_EQ(model->tab(), "Transcript");
    EXPECT_EQ(model->search(), "");
    EXPECT_EQ(model->flash(), 1);
    ASSERT_EQ(scrolls.count(), 1);
    pass(std::chrono::milliseconds(1000));
    model->jump(40);
    pass(std::chrono::milliseconds(1400));
    // The first flash's end leaves the second one alone.
    EXPECT_EQ(model->flash(), 3);
    pass(std::chrono::milliseconds(1000));
    EXPECT_EQ(model->flash(), -1);

    Meeting untimed = readyMeeting(QStringLiteral("Untimed"), clock.now());
    for (auto& line : untimed.transcript)
        line.start.reset();
    auto none = detail(seed(untimed));
    none->setSearch(QStringLiteral("friday"));
    none->jump(10);
    EXPECT_EQ(none->tab(), "Summary");
    EXPECT_EQ(none->search(), "friday");
    EXPECT_EQ(none->flash(), -1);
}

TEST_F(MeetingsPageModelTest, NextStepsShowOwnersAndCopyTheUsersOwnTasks)
{
    Meeting meeting = readyMeeting(QStringLiteral("Plan"), clock.now());
    meeting.actionItems
        = { QStringLiteral("Robin: send the deck"), QStringLiteral("ROBIN : book a room"),
              QStringLiteral("Sam: write notes"), QStringLiteral("You: call Ana") };
    auto model = detail(seed(meeting));
    EXPECT_EQ(model->nextSteps().at(0).toMap().value("owner").toString(), "Robin");
    EXPECT_EQ(model->myTaskCount(), 3);
    EXPECT_EQ(model->copyTasksTitle(), "Copy my 3 tasks");
    model->copyMyTasks();
    ASSERT_EQ(board->items().size(), 1u);
    EXPECT_EQ(board->items()[0][0].second, "- send the deck\n- book a room\n- call Ana");
    EXPECT_EQ(model->copyTasksTitle(), "Copied");
    pass(std::chrono::milliseconds(2000));
    EXPECT_EQ(model->copyTasksTitle(), "Copy my 3 tasks");
}

TEST_F(MeetingsPageModelTest, CopyNotesPutsThreeFlavoursWithoutTheTranscript)
{
    const Meeting meeting = seed(readyMeeting(QStringLiteral("Plan <b>"), clock.now()));
    auto model = detail(meeting);
    EXPECT_FALSE(model->notesCopied());
    model->copyNotes();
    EXPECT_TRUE(model->notesCopied()) << "the closed menu leaves the share button to say it";
    pass(std::chrono::milliseconds(2000));
    EXPECT_FALSE(model->notesCopied());
    ASSERT_EQ(board->items().size(), 1u);
    const Pasteboard::Item item = board->items()[0];
    ASSERT_EQ(item.size(), 3u);
    EXPECT_EQ(item[0].first, NotesShare::htmlType);
    EXPECT_EQ(item[1].first, NotesShare::markdownType);
    EXPECT_EQ(item[2].first, Pasteboard::plainTextType);
    EXPECT_TRUE(item[0].second.contains("Plan &lt;b&gt;"));
    for (const auto& [type, bytes] : item) {
        EXPECT_TRUE(bytes.contains("Ship on Friday")) << type.toStdString();
        EXPECT_FALSE(bytes.contains("Friday works for me.")) << type.toStdString();
    }
}

TEST_F(MeetingsPageModelTest, ExportsThroughTheSaveDialogAndRefusesLinks)
{
    Meeting meeting = readyMeeting(QStringLiteral("Plan: v2"), clock.now());
    seed(meeting);
    auto model = detail(meeting);
    QSignalSpy exported(model.get(), &MeetingDetailModel::exported);

    // Cancelled: nothing written.
    model->exportNotes(QStringLiteral("markdown"));
    EXPECT_EQ(dialogs->saves, 1);
    EXPECT_EQ(dialogs->lastProposedName, meeting.exportFileName() + ".md");
    EXPECT_EQ(exported.count(), 0);

    struct Row
    {
        QString format;
        QByteArray expected;
    };
    const MyNotes notes;
    const std::vector<Row> rows {
        { "markdown", meeting.markdown(notes, true).toUtf8() },
        { "text", *NotesShare::data(NotesShare::Format::text, meeting, notes) },
    };
    for (const Row& row : rows) {
        const QString path = exportTarget("notes." + row.format);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
        old.close();
        dialogs->saveAnswer = path;
        model->exportNotes(row.format);
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), row.expected);
        EXPECT_TRUE(row.expected.contains("Friday works for me."));
    }
    EXPECT_EQ(exported.count(), 2);

    // A link at the target is never written through.
    const QString victim = exportTarget("victim.txt");
    QFile target(victim);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("keep me");
    target.close();
    const QString link = exportTarget("link.md");
    ASSERT_TRUE(QFile::link(victim, link));
    dialogs->saveAnswer = link;
    model->exportNotes(QStringLiteral("markdown"));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "keep me");
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), victim);
    EXPECT_EQ(exported.last().at(0).toBool(), false);

    // An unwritable folder leaves nothing behind.
    const QString locked = exportTarget("locked");
    QDir().mkpath(locked);
    ::chmod(QFile::encodeName(locked).constData(), 0500);
    dialogs->saveAnswer = QDir(locked).filePath("notes.md");
    model->exportNotes(QStringLiteral("markdown"));
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    if (::geteuid() != 0) {
        EXPECT_EQ(exported.last().at(0).toBool(), false);
        EXPECT_TRUE(QDir(locked)
                        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
    }
}

TEST_F(MeetingsPageModelTest, WordExportIsPackedAfterTheDialogAndReplacesTheFile)
{
    const Meeting meeting = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    auto model = detail(meeting);
    QSignalSpy exported(model.get(), &MeetingDetailModel::exported);
    model->exportNotes(QStringLiteral("word"));
    EXPECT_EQ(dialogs->lastProposedName, meeting.exportFileName() + ".docx");
    EXPECT_EQ(exported.count(), 0);

    const QString path = exportTarget("notes.docx");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    dialogs->saveAnswer = path;
    model->exportNotes(QStringLiteral("word"));
    // Packed on a worker: its answer may come before the wait begins.
    ASSERT_TRUE(exported.count() > 0 || exported.wait(20000));
    EXPECT_TRUE(exported.last().at(0).toBool());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("PK\x03\x04"));
    EXPECT_TRUE(bytes.contains("word/document.xml"));
}

TEST_F(MeetingsPageModelTest, ShowOriginalSelectsTheUsersOwnFileOnly)
{
    const QString imports = exportTarget("imports");
    const QString user = exportTarget("user");
    ASSERT_TRUE(QDir().mkpath(user));
    ASSERT_TRUE(QDir().mkpath(imports + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces)));
    const auto touch = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("audio");
    };
    touch(user + "/talk.m4a");
    const QString copy
        = QDir(imports).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)[0].absoluteFilePath()
        + "/talk.m4a";
    touch(copy);
    ASSERT_TRUE(QFile::link(user + "/talk.m4a", user + "/link.m4a"));
    ASSERT_TRUE(QFile::link(copy, user + "/into-imports.m4a"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(user + "/pipe").constData(), 0600), 0);

    struct Row
    {
        QString source;
        std::optional<QString> shown;
    };
    const std::vector<Row> rows {
        { user + "/talk.m4a", user + "/talk.m4a" },
        { user + "/../user/./talk.m4a", user + "/talk.m4a" },
        { user + "/link.m4a", user + "/talk.m4a" },
        { copy, std::nullopt },
        { user + "/into-imports.m4a", std::nullopt },
        { user + "/gone.m4a", std::nullopt },
        { user + "/pipe", std::nullopt },
        { "talk.m4a", std::nullopt },
    };
    for (const Row& row : rows) {
        Meeting meeting = readyMeeting(QStringLiteral("Talk"), clock.now());
        meeting.setKind(Meeting::Kind::recording);
        meeting.sourcePath = row.source;
        auto files = std::make_shared<FakeFileManager>();
        MeetingDetailModel model(meeting,
            MeetingDetailModel::Services { store, actions.get(), &clock, defaults, dialogs, nullptr,
                QStringLiteral("Robin Vale"), nullptr, nullptr, {}, files, imports });
        bool offered = false;
        for (const QVariant& item : model.moreMenu())
            offered = offered || item.toMap().value("action") == "showOriginal";
        EXPECT_EQ(offered, row.shown.has_value()) << row.source.toStdString();
        model.showOriginal();
        EXPECT_EQ(files->shown, row.shown ? QStringList { *row.shown } : QStringList {})
            << row.source.toStdString();
    }
}

// "Delete Audio…" is offered for a ready import whose copies are kept; deleting stops the
// player first, and the record coming back without its audio has the player read it again.
TEST_F(MeetingsPageModelTest, DeleteAudioStopsThePlayerAndTheRecordWithoutAudioReloadsIt)
{
    struct Log
    {
        QStringList calls;
    } log;
    class Playback final : public TranscriptPlayback
    {
    public:
        explicit Playback(Log& log)
            : m_log(log)
        {
        }
        bool available() const override { return true; }
        bool playing() const override { return false; }
        void play(double) override { }
        void pause() override { m_log.calls << QStringLiteral("pause"); }
        void reload() override { m_log.calls << QStringLiteral("reload"); }

    private:
        Log& m_log;
    } player(log);
    class Kept final : public MeetingKeptAudio
    {
    public:
        explicit Kept(Log& log)
            : m_log(log)
        {
        }
        bool hasKeptAudio(const QUuid&) override { return kept; }
        void deleteKeptAudio(const QUuid&) override { m_log.calls << QStringLiteral("delete"); }
        bool kept = true;

    private:
        Log& m_log;
    } kept(log);
    const auto offered = [](const MeetingDetailModel& model) {
        for (const QVariant& item : model.moreMenu())
            if (item.toMap().value("action") == "deleteAudio")
                return true;
        return false;
    };
    const auto services = [&](MeetingKeptAudio* audio) {
        MeetingDetailModel::Services made { store, actions.get(), &clock, defaults, dialogs,
            &player, QStringLiteral("Robin Vale") };
        made.keptAudio = audio;
        return made;
    };

    Meeting recording = seed([&] {
        Meeting meeting = readyMeeting(QStringLiteral("Talk"), clock.now());
        meeting.setKind(Meeting::Kind::recording);
        return meeting;
    }());
    const Meeting recorded = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    EXPECT_FALSE(offered(MeetingDetailModel(recording, services(nullptr))));
    EXPECT_FALSE(offered(MeetingDetailModel(recorded, services(&kept))));
    MeetingDetailModel model(recording, services(&kept));
    EXPECT_TRUE(offered(model));
    kept.kept = false;
    EXPECT_FALSE(offered(model));

    model.deleteAudio();
    EXPECT_EQ(log.calls, (QStringList { "pause", "delete" }));
    recording.audioRemoved = true;
    model.setMeeting(recording);
    EXPECT_EQ(log.calls, (QStringList { "pause", "delete", "reload" }));
    // The same record again reads nothing again.
    model.setMeeting(recording, true);
    EXPECT_EQ(log.calls.size(), 3);
}

TEST_F(MeetingsPageModelTest, SaveAudioCopiesWholeAndNeverOntoItsSource)
{
    Meeting meeting = readyMeeting(QStringLiteral("Talk"), clock.now());
    meeting.setKind(Meeting::Kind::recording);
    seed(meeting);
    const QString source = store->audioURL(meeting.id);
    const QByteArray audio(200 * 1024, 'a');
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    };
    auto model = detail(meeting);
    QSignalSpy saved(model.get(), &MeetingDetailModel::audioSaved);

    // No copy yet: neither offered nor asked for.
    const auto offered = [&] {
        for (const QVariant& item : model->moreMenu())
            if (item.toMap().value("action") == "saveAudio")
                return true;
        return false;
    };
    EXPECT_FALSE(offered());
    model->saveAudio();
    EXPECT_EQ(dialogs->saves, 0);

    put(source, audio);
    EXPECT_TRUE(offered());
    const QString hardLink = exportTarget("hard.m4a");
    ASSERT_EQ(
        ::link(QFile::encodeName(source).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString softLink = exportTarget("soft.m4a");
    ASSERT_TRUE(QFile::link(source, softLink));
    const QString existing = exportTarget("old.m4a");
    put(existing, "old contents that are longer than nothing");
    struct Row
    {
        QString target;
        bool written;
    };
    const std::vector<Row> rows {
        { exportTarget("new.m4a"), true },
        { existing, true },
        { source, false },
        { hardLink, false },
        { softLink, false },
    };
    for (const Row& row : rows) {
        dialogs->saveAnswer = row.target;
        const qsizetype before = saved.count();
        model->saveAudio();
        // The copy runs on a worker: its answer may come before the wait begins.
        ASSERT_TRUE(saved.count() > before || saved.wait(20000)) << row.target.toStdString();
        EXPECT_EQ(saved.last().at(0).toBool(), row.written) << row.target.toStdString();
        EXPECT_EQ(read(source), audio) << row.target.toStdString();
        EXPECT_EQ(read(row.target), audio) << row.target.toStdString();
    }
    EXPECT_EQ(dialogs->lastProposedName, meeting.exportFileName() + ".m4a");
    EXPECT_TRUE(QFileInfo(softLink).isSymLink());
}

TEST_F(MeetingsPageModelTest, MailGoesToTheAttendeesWithTheTitleAndNotesAndNothingMore)
{
    Meeting meeting = readyMeeting(QStringLiteral("Q&A #3? body=x&cc=eve@evil.test"), clock.now());
    // Calendar text: an address must never add a recipient or a field.
    meeting.attendeeEmails = QStringList { QStringLiteral("ana@example.com"),
        QStringLiteral("bo@example.com?bcc=eve@evil.test"), QStringLiteral("cy,dee@example.com"),
        QStringLiteral("  "), QStringLiteral("%40x@example.com") };
    const Meeting saved = seed(meeting);
    MailHandler mail;
    auto model = detail(saved);
    model->shareByMail();
    ASSERT_EQ(mail.opened.size(), 1);
    const QUrl url = mail.opened.front();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url, NotesShare::mailURL(saved, {}));
    // Recipients are split at the commas this application put there only.
    QStringList recipients;
    for (const QString& part : url.path(QUrl::FullyEncoded).split(u','))
        recipients << QUrl::fromPercentEncoding(part.toUtf8());
    EXPECT_EQ(recipients,
        (QStringList { "ana@example.com", "bo@example.com?bcc=eve@evil.test", "cy,dee@example.com",
            "%40x@example.com" }));
    const QUrlQuery query(url);
    QStringList keys;
    for (const auto& [key, value] : query.queryItems())
        keys << key;
    EXPECT_EQ(keys, (QStringList { "subject", "body" }));
    EXPECT_EQ(
        query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), saved.defaultTitle());
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.contains(QStringLiteral("We agreed to ship the beta on Friday.")));
    EXPECT_TRUE(body.contains(QStringLiteral("\r\n")));
    EXPECT_FALSE(body.contains(QStringLiteral("Shall we ship on Friday?"))) << "no transcript";

    // Nobody to write to: a message without recipients.
    Meeting alone = readyMeeting(QStringLiteral("Plan"), clock.now());
    EXPECT_TRUE(NotesShare::mailURL(alone, {}).path().isEmpty());
}

TEST_F(MeetingsPageModelTest, SubtitlesAreOfferedOnlyForAVideoWithATranscript)
{
    Meeting meeting = readyMeeting(QStringLiteral("Plan"), clock.now());
    const auto formats = [](const Meeting& m) {
        QStringList list;
        for (auto format : NotesShare::formats(m))
            list << NotesShare::rawValue(format);
        return list;
    };
    const QStringList four { "word", "pdf", "markdown", "text" };
    EXPECT_EQ(formats(meeting), four);
    meeting.hasVideo = true;
    EXPECT_EQ(formats(meeting), four + QStringList { "subtitles" });
    meeting.transcript.clear();
    EXPECT_EQ(formats(meeting), four);
    EXPECT_FALSE(NotesShare::formatFromRaw(QStringLiteral("docx")));
    for (const QString& raw : four + QStringList { "subtitles" })
        EXPECT_EQ(NotesShare::rawValue(*NotesShare::formatFromRaw(raw)), raw);
}

TEST_F(MeetingsPageModelTest, UpdateKeepsTheNotesLanguageAndRewriteTakesTheSpokenOne)
{
    auto model = detail(seed(readyMeeting(QStringLiteral("Plan"), clock.now())));
    model->updateNotes();
    model->rewriteNotes(QString());
    model->tryAgain();
    EXPECT_EQ(actions->calls,
        (std::vector<QString> { "rewriteNotes -", "rewriteNotes ", "processMeeting" }));
}

TEST_F(MeetingsPageModelTest, AskTakesOnlyQuestionsThatAreNotBlank)
{
    auto model = page();
    QSignalSpy asked(model.get(), &MeetingsPageModel::askRequested);
    EXPECT_FALSE(model->ask(QStringLiteral("  \t ")));
    EXPECT_TRUE(model->ask(QStringLiteral("  What did we decide?  ")));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), "What did we decide?");
    EXPECT_EQ(model->askHints().first(), "Ask across your meetings…");
    model->setRecording(clock.now().addSecs(-65));
    EXPECT_EQ(model->elapsedText(), "1:05");
    model->setTourRunning(true);
    model->startRecording();
    EXPECT_TRUE(actions->calls.empty());
}

// A notice a developer posts from a debugger opens a meeting; a release build has no such
// entry, so there the notice changes nothing.
TEST_F(MeetingsPageModelTest, TheDebugOpenNoticeWorksOnlyInDevelopmentBuilds)
{
    const QString notice = QStringLiteral("ai.lumavert.debugOpenMeeting");
    const Meeting plan = seed(readyMeeting(QStringLiteral("Plan"), clock.now()));
    Meeting voice = readyMeeting(QStringLiteral("Voice note"), clock.now());
    voice.setKind(Meeting::Kind::voiceMessage);
    seed(voice);
    auto model = page();
    const QString planKey = plan.id.toString(QUuid::WithoutBraces);
#ifdef LUMAVERT_DEBUG_HOOKS
    const struct
    {
        QVariant object;
        QString open;
    } rows[] = {
        { QVariant::fromValue(plan.id), planKey },
        // Not a UUID: the library, even when the text names the meeting.
        { QVariant(planKey), QString() },
        { QVariant::fromValue(plan.id), planKey },
        { QVariant(), QString() },
        // Only recorded meetings open here.
        { QVariant::fromValue(voice.id), QString() },
        { QVariant::fromValue(QUuid::createUuid()), QString() },
    };
    for (const auto& row : rows) {
        NotificationCenter::defaultCenter().post(notice, row.object);
        EXPECT_EQ(model->openId(), row.open) << row.object.toString().toStdString();
    }
    // A page that is gone no longer listens.
    model.reset();
    NotificationCenter::defaultCenter().post(notice, QVariant::fromValue(plan.id));
    QCoreApplication::processEvents();
#else
    NotificationCenter::defaultCenter().post(notice, QVariant::fromValue(plan.id));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->openId(), QString());
    model->open(planKey);
    NotificationCenter::defaultCenter().post(notice, QVariant());
    QCoreApplication::processEvents();
    EXPECT_EQ(model->openId(), planKey);
#endif
}

} // namespace
} // namespace lumavert

#include "MeetingsPageModelTest.moc"
