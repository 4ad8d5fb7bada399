#include "app/transcribe/TranscribePageModel.h"

#include "app/transcribe/TranscribeAudio.h"
#include "app/transcribe/TranscribeNavigator.h"
#include "app/transcribe/TranscribeStage.h"
#include "app/transcribe/VoiceMessageDetailModel.h"
#include "app/ui/KeyedListModel.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/app/transcribe/KeptAudioFixture.h"
#include "tests/app/transcribe/PageRead.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/RecordingImportQueue.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace lumavert {
namespace {

using Kind = Meeting::Kind;

class RecordingFiles final : public TranscribeFiles
{
public:
    void chooseFiles() override { ++chosen; }
    void openFiles(const QStringList& paths) override { opened << paths; }
    int chosen = 0;
    QStringList opened;
};

class CountingKeptAudio final : public TranscribeKeptAudio
{
public:
    int itemsWithKeptAudioCount(const std::vector<Meeting>&) override { return count; }
    void purgeKeptAudio(const std::vector<Meeting>& meetings) override
    {
        ++purged;
        purgedItems = int(meetings.size());
    }
    int count = 0;
    int purged = 0;
    int purgedItems = 0;
};

// Offers until the attempt records it was made, as the real opener does, whether or not
// becoming the default worked.
class FakeOpener final : public TranscribeOpenerOffer
{
public:
    bool shouldOfferDefault() override
    {
        ++asked;
        return keyStored && !SettingsStore().voiceNoteDefaultOffered();
    }
    QCoro::Task<void> makeVoiceNoteDefault() override
    {
        SettingsStore().markVoiceNoteDefaultOffered();
        ++attempts;
        co_return;
    }
    bool keyStored = true;
    int attempts = 0;
    int asked = 0;
};

class FixedCrossfade final : public TranscribeCrossfade
{
public:
    QDateTime lastStart() const override { return at; }
    QDateTime at;
};

// Records the order of what a deletion does, and deletes as the meeting controller does.
class OrderedActions final : public MeetingPageActions
{
public:
    OrderedActions(std::shared_ptr<MeetingStore> store, std::vector<QString>& log)
        : store(std::move(store))
        , log(log)
    {
    }
    void renameSpeaker(const QUuid&, const QString&, const QString&) override { }
    void renameMeeting(const QUuid&, const QString&) override { }
    void editTranscriptLine(const QUuid&, qsizetype, const QString&) override { }
    void deleteMeeting(const QUuid& meeting) override
    {
        log.push_back(QStringLiteral("delete ") + meeting.toString());
        store->remove(meeting);
    }
    void rewriteNotes(const QUuid&, const std::optional<QString>&) override { }
    void processMeeting(const QUuid&) override { }
    void startRecording() override { }
    void stopRecording() override { }
    std::shared_ptr<MeetingStore> store;
    std::vector<QString>& log;
};

class TranscribePageModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        actions = std::make_unique<OrderedActions>(store, log);
    }

    Meeting seed(const QString& title, std::optional<Kind> kind, int minutesAgo,
        const std::function<void(Meeting&)>& change = {})
    {
        Meeting meeting(QUuid::createUuid(), clock.now().addSecs(-60 * minutesAgo), false);
        meeting.title = title;
        if (kind)
            meeting.setKind(*kind);
        meeting.status = Meeting::Status::ready();
        if (change)
            change(meeting);
        EXPECT_TRUE(store->save(meeting).has_value());
        return meeting;
    }

    // A recording's import still processing, with or without its waveform, the desktop asking
    // for reduced motion or not.
    Meeting importBeingProcessed(const char* name, bool waveform, bool reduceMotion)
    {
        AppearanceFacts facts;
        facts.reduceMotion = reduceMotion;
        fakeDesktop().setFacts(facts);
        const Meeting film = seed(
            name, Kind::recording, 1, [](Meeting& m) { m.status = Meeting::Status::processing(); });
        if (waveform)
            store->saveWaveform({ 0.2f, 0.8f, 0.5f }, film.id);
        return film;
    }

    std::unique_ptr<TranscribePageModel> page(
        VoicePlaybackStop* voice = nullptr, std::shared_ptr<TranscribeAudio> audio = nullptr)
    {
        TranscribePageModel::Services services;
        services.player.voice = voice;
        services.player.audio = std::move(audio);
        services.store = store;
        services.actions = actions.get();
        services.imports = &queue;
        services.navigator = &navigator;
        services.clock = &clock;
        services.files = &files;
        services.keptAudio = &kept;
        services.opener = &opener;
        services.crossfade = &crossfade;
        services.detail.defaults = UserDefaults::standard();
        auto model = std::make_unique<TranscribePageModel>(std::move(services));
        model->pageShown();
        EXPECT_TRUE(test::readToTheEnd(*model));
        return model;
    }

    static QStringList titles(const TranscribePageModel& model)
    {
        QStringList list;
        for (const auto& row : model.rowModel().rows())
            list << row.values.at(0).toString();
        return list;
    }
    static QString id(const Meeting& meeting)
    {
        return meeting.id.toString(QUuid::WithoutBraces).toUpper();
    }

    QTemporaryDir dir;
    FakeClock clock;
    std::shared_ptr<MeetingStore> store;
    std::vector<QString> log;
    std::unique_ptr<OrderedActions> actions;
    RecordingImportQueue queue { clock };
    TranscribeNavigator navigator;
    RecordingFiles files;
    CountingKeptAudio kept;
    FakeOpener opener;
    FixedCrossfade crossfade;
};

TEST_F(TranscribePageModelTest, ListsTranscriptionItemsNewestFirstWithoutMeetings)
{
    seed("Old memo", Kind::recording, 30);
    seed("Standup", Kind::meeting, 20);
    seed("No kind", std::nullopt, 15);
    seed("Odd kind", std::nullopt, 12, [](Meeting& m) { m.kindRaw = QStringLiteral("podcast"); });
    seed("Voice", Kind::voiceMessage, 10);
    seed("Notes", Kind::transcript, 5);
    const auto model = page();
    EXPECT_EQ(titles(*model), QStringList({ "Notes", "Voice", "Old memo" }));
    EXPECT_EQ(model->itemCount(), 3);
    EXPECT_TRUE(model->hasItems());
}

TEST_F(TranscribePageModelTest, FilterChipsNarrowAndTheCurrentChipReturnsToAll)
{
    seed("Voice", Kind::voiceMessage, 3);
    seed("Film", Kind::recording, 2);
    seed("Doc", Kind::transcript, 1);
    const auto model = page();
    struct Step
    {
        const char* chip;
        const char* filter;
        QStringList shown;
    };
    const std::vector<Step> steps {
        { "Voice messages", "Voice messages", { "Voice" } },
        { "Recordings & videos", "Recordings & videos", { "Film" } },
        { "Recordings & videos", "All", { "Doc", "Film", "Voice" } },
        { "All", "All", { "Doc", "Film", "Voice" } },
        { "Transcripts", "Transcripts", { "Doc" } },
        { "Nonsense", "Transcripts", { "Doc" } },
    };
    for (const Step& step : steps) {
        model->chooseFilter(QString::fromUtf8(step.chip));
        EXPECT_EQ(model->filterText(), QString::fromUtf8(step.filter)) << step.chip;
        EXPECT_EQ(titles(*model), step.shown) << step.chip;
    }
}

TEST_F(TranscribePageModelTest, SearchFoldsCaseAndAccentsOverEverySearchedText)
{
    seed("Café plans", Kind::recording, 6);
    seed("Memo", Kind::recording, 5,
        [](Meeting& m) { m.sourceName = QStringLiteral("Zürich.m4a"); });
    seed(
        "Gist", Kind::voiceMessage, 4, [](Meeting& m) { m.gist = QStringLiteral("wants a ride"); });
    seed("Summary", Kind::transcript, 3,
        [](Meeting& m) { m.summary = QStringLiteral("Budget talk"); });
    seed("Said", Kind::voiceMessage, 2, [](Meeting& m) {
        m.transcript
            = { { QStringLiteral("Naïve Speaker"), QStringLiteral("see you at noon"), 0.0 } };
    });
    seed("Translated", Kind::voiceMessage, 1, [](Meeting& m) {
        m.translations = std::vector<Meeting::SavedTranslation> { { QStringLiteral("fr"),
            QStringLiteral("à demain") } };
    });
    const auto model = page();
    const std::vector<std::pair<QString, QStringList>> cases {
        { "CAFE", { "Café plans" } },
        { "zurich", { "Memo" } },
        { "RIDE", { "Gist" } },
        { "budget", { "Summary" } },
        { "NOON", { "Said" } },
        // Speaker labels are not searched.
        { "naive", {} },
        { "a demain", { "Translated" } },
        { "  budget\t", { "Summary" } },
    };
    for (const auto& [query, shown] : cases) {
        model->setSearch(query);
        EXPECT_EQ(titles(*model), shown) << query.toStdString();
    }
    EXPECT_TRUE(TranscribePageModel::matches(Meeting(), QString()));
}

TEST_F(TranscribePageModelTest, SearchOfSpacesShowsAllAndEmptyTextQuotesTheSearchAsTyped)
{
    seed("Voice", Kind::voiceMessage, 2);
    seed("Film", Kind::recording, 1);
    const auto model = page();
    model->setSearch("   ");
    EXPECT_EQ(titles(*model), QStringList({ "Film", "Voice" }));
    model->chooseFilter("Transcripts");
    EXPECT_EQ(model->visibleCount(), 0);
    EXPECT_EQ(model->emptyText(), "No transcription mentions “   ”.");
    model->setSearch("");
    EXPECT_EQ(model->emptyText(), "Nothing of this kind yet.");
}

TEST_F(TranscribePageModelTest, SelectionSurvivesFilterChangesAndCountsOnly)
{
    std::vector<Meeting> voices;
    std::vector<Meeting> films;
    for (int i = 0; i < 3; ++i) {
        voices.push_back(seed(QStringLiteral("Voice %1").arg(i), Kind::voiceMessage, 10 + i));
        films.push_back(seed(QStringLiteral("Film %1").arg(i), Kind::recording, 20 + i));
    }
    const auto model = page();
    model->activate(id(voices[0]));
    EXPECT_EQ(model->openId(), id(voices[0])) << "outside selection mode a row opens";
    model->showList();

    model->toggleSelecting();
    model->chooseFilter("Voice messages");
    EXPECT_EQ(model->selectAllTitle(), "Select All");
    model->selectAllOrNone();
    EXPECT_EQ(model->selectedCount(), 3);
    EXPECT_EQ(model->selectAllTitle(), "Select None");
    EXPECT_EQ(model->selectedText(), "3 selected");
    EXPECT_EQ(model->deleteSelectedTitle(), "Delete 3 transcriptions?");

    // Three other items are visible now: only the counts are compared.
    model->chooseFilter("Recordings & videos");
    EXPECT_EQ(model->selectedCount(), 3);
    EXPECT_EQ(model->selectAllTitle(), "Select None");
    model->selectAllOrNone();
    EXPECT_EQ(model->selectedCount(), 0);

    model->activate(id(films[1]));
    EXPECT_EQ(model->deleteSelectedTitle(), "Delete this transcription?");
    EXPECT_TRUE(model->openId().isEmpty()) << "in selection mode a row is chosen, not opened";
    model->activate(id(films[1]));
    EXPECT_EQ(model->selectedCount(), 0);
    EXPECT_EQ(model->deleteSelectedTitle(), "Delete 0 transcriptions?");

    model->activate(id(films[2]));
    model->toggleSelecting();
    EXPECT_FALSE(model->selecting());
    EXPECT_EQ(model->selectedCount(), 0);
}

TEST_F(TranscribePageModelTest, DeletingStopsPlaybackFirstAndDeletesHiddenSelectedItems)
{
    const Meeting voice = seed("Voice", Kind::voiceMessage, 3);
    const Meeting film = seed("Film", Kind::recording, 2);
    const Meeting doc = seed("Doc", Kind::transcript, 1);
    const auto model = page();
    QObject::connect(model.get(), &TranscribePageModel::playbackStopRequested, model.get(),
        [this] { log.push_back(QStringLiteral("stop playback")); });
    model->toggleSelecting();
    model->activate(id(voice));
    model->activate(id(film));
    model->chooseFilter("Transcripts");
    model->deleteSelected();

    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.front(), "stop playback");
    EXPECT_EQ(QSet<QString>(log.begin() + 1, log.end()),
        QSet<QString>({ "delete " + voice.id.toString(), "delete " + film.id.toString() }));
    EXPECT_FALSE(model->selecting());
    EXPECT_EQ(model->selectedCount(), 0);
    EXPECT_EQ(model->itemCount(), 1);
    EXPECT_EQ(titles(*model), QStringList({ "Doc" }));
    EXPECT_TRUE(store->load(doc.id).has_value());
}

// A voice message may be playing in its own panel while the page deletes it: the page stops
// that playback itself, with no one else listening to it.
TEST_F(TranscribePageModelTest, DeletingStopsAVoiceMessagePlayingInItsPanel)
{
    struct Voice final : VoicePlaybackStop
    {
        int stops = 0;
        void stopPlayback() override { ++stops; }
    } voice;
    const Meeting message = seed("Voice", Kind::voiceMessage, 3);
    const auto model = page(&voice);
    model->toggleSelecting();
    model->activate(id(message));
    model->deleteSelected();
    EXPECT_EQ(voice.stops, 1);
}

// A transcript imported as text never had audio: its page has no player saying the audio is
// gone, and its speakers no clips to hear. A recording's page keeps both.
TEST_F(TranscribePageModelTest, ATranscriptThatCameAsTextOffersNothingToPlay)
{
    const auto twoVoices = [](Meeting& m) {
        m.transcript = { { QStringLiteral("Speaker 1"), QStringLiteral("Hello."), 1.0 },
            { QStringLiteral("Speaker 2"), QStringLiteral("Hi there."), 4.0 } };
    };
    const Meeting doc = seed("Doc", Kind::transcript, 2, twoVoices);
    const Meeting film = seed("Film", Kind::recording, 1, twoVoices);
    auto audio = std::make_shared<TranscribeAudio>(
        TranscribeAudio::Services { *store, dir.filePath(QStringLiteral("imports")),
            std::make_shared<test::RecordedPlayableCheck>(), nullptr, nullptr });
    const auto model = page(nullptr, audio);
    for (const auto& [meeting, sound] : { std::pair(doc, false), std::pair(film, true) }) {
        SCOPED_TRACE(meeting.title.toStdString());
        model->activate(id(meeting));
        ASSERT_NE(model->detailModel(), nullptr);
        EXPECT_EQ(model->player() != nullptr, sound);
        QObject* names = model->detailModel()->namesCard();
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->property("hasAudio").toBool(), sound);
    }
}

TEST_F(TranscribePageModelTest, DeleteAllCountsEveryItemWhateverTheFilterAndSparesMeetings)
{
    seed("Voice", Kind::voiceMessage, 3);
    seed("Film", Kind::recording, 2);
    const Meeting standup = seed("Standup", Kind::meeting, 1);
    const auto model = page();
    model->chooseFilter("Voice messages");
    model->setSearch("Voice");
    EXPECT_EQ(model->deleteAllTitle(), "Delete all 2 transcriptions?");
    model->deleteAll();
    EXPECT_EQ(model->itemCount(), 0);
    EXPECT_FALSE(model->hasItems());
    EXPECT_TRUE(store->load(standup.id).has_value());
}

TEST_F(TranscribePageModelTest, SwitchingKeepAudioOffAsksOnlyWhenAudioIsKept)
{
    seed("Voice", Kind::voiceMessage, 2);
    seed("Standup", Kind::meeting, 1);
    const auto model = page();
    EXPECT_TRUE(model->keepAudio());
    model->setKeepAudio(false);
    EXPECT_FALSE(SettingsStore().transcribeKeepsAudio());
    EXPECT_FALSE(model->confirmPurge()) << "nothing kept: nothing to ask";

    model->setKeepAudio(true);
    kept.count = 1;
    model->setKeepAudio(true);
    EXPECT_FALSE(model->confirmPurge()) << "switching on never asks";
    model->setKeepAudio(false);
    EXPECT_TRUE(model->confirmPurge());
    model->cancelPurge();
    EXPECT_FALSE(model->confirmPurge());
    EXPECT_FALSE(SettingsStore().transcribeKeepsAudio()) << "Not Now leaves the setting off";
    EXPECT_EQ(kept.purged, 0);

    model->setKeepAudio(false);
    model->purgeKeptAudio();
    EXPECT_EQ(kept.purged, 1);
    EXPECT_EQ(kept.purgedItems, 1) << "the transcription items, not the meeting";
    EXPECT_FALSE(model->confirmPurge());
}

TEST_F(TranscribePageModelTest, KeepAudioFollowsTheSettingChangedFromElsewhere)
{
    const auto model = page();
    SettingsStore().setTranscribeKeepsAudio(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->keepAudio());
    model->settingChanged(QVariant(42));
    model->settingChanged(QVariant());
    EXPECT_FALSE(model->keepAudio());
}

TEST_F(TranscribePageModelTest, OpenerOfferGoesAfterNotNowOrAnAttemptAndNeverWithoutAKey)
{
    {
        const auto model = page();
        EXPECT_TRUE(model->offerDefault());
        model->dismissDefaultOffer();
        EXPECT_FALSE(model->offerDefault());
        EXPECT_TRUE(SettingsStore().voiceNoteDefaultOffered());
    }
    test::freshDefaults();
    {
        const auto model = page();
        EXPECT_TRUE(model->offerDefault());
        model->makeDefaultOpener();
        QCoreApplication::processEvents();
        EXPECT_EQ(opener.attempts, 1);
        EXPECT_FALSE(model->offerDefault());
    }
    test::freshDefaults();
    opener.keyStored = false;
    EXPECT_FALSE(page()->offerDefault());
}

TEST_F(TranscribePageModelTest, TheOpenerIsAskedOnlyOnceThePageShows)
{
    TranscribePageModel::Services services;
    services.store = store;
    services.clock = &clock;
    services.opener = &opener;
    TranscribePageModel model(std::move(services));
    QCoreApplication::processEvents();
    EXPECT_EQ(opener.asked, 0);
    EXPECT_FALSE(model.offerDefault());
    model.pageShown();
    EXPECT_EQ(opener.asked, 1);
    EXPECT_TRUE(model.offerDefault());
    // The showing's read ends before the page goes.
    EXPECT_TRUE(test::readToTheEnd(model));
}

TEST_F(TranscribePageModelTest, NavigatorOpensAnItemOrTheListWhereverThePageIs)
{
    const Meeting film = seed("Film", Kind::recording, 2);
    QSignalSpy windows(&navigator, &TranscribeNavigator::windowRequested);

    // Before the page exists: taken when it comes on screen.
    navigator.open(film.id);
    EXPECT_EQ(windows.count(), 1);
    const auto model = page();
    EXPECT_EQ(model->openId(), id(film));
    ASSERT_NE(model->detailModel(), nullptr);
    EXPECT_FALSE(navigator.pendingOpen().has_value()) << "the page clears what it took";

    navigator.open(std::nullopt);
    EXPECT_TRUE(model->openId().isEmpty());
    EXPECT_EQ(model->detailModel(), nullptr);

    // On a page that exists, also an item made after its last load.
    const Meeting fresh = seed("Fresh", Kind::voiceMessage, 0);
    navigator.open(fresh.id);
    EXPECT_EQ(model->openId(), id(fresh));
    ASSERT_NE(model->voiceDetailModel(), nullptr) << "a voice message opens in its own page";
    EXPECT_EQ(model->voiceDetailModel()->meeting().id, fresh.id);
    EXPECT_EQ(model->detailModel(), nullptr);

    // A link whose id is no id asks for the list.
    navigator.openText(QStringLiteral("not-an-id"));
    EXPECT_TRUE(model->openId().isEmpty());
    EXPECT_EQ(windows.count(), 4);
}

TEST_F(TranscribePageModelTest, AnOpenItemThatIsDeletedShowsTheListAndKeepsItsId)
{
    const Meeting film = seed("Film", Kind::recording, 2);
    const auto model = page();
    navigator.open(QUuid::createUuid());
    EXPECT_EQ(model->detailModel(), nullptr) << "an id of no item shows the list";

    model->activate(id(film));
    ASSERT_NE(model->detailModel(), nullptr);
    store->remove(film.id);
    model->reload();
    ASSERT_TRUE(test::readToTheEnd(*model));
    EXPECT_EQ(model->detailModel(), nullptr);
    EXPECT_EQ(model->openId(), id(film));
}

TEST_F(TranscribePageModelTest, ThemeCrossfadeKeepsTheOpenItemForOneAndAHalfSeconds)
{
    const Meeting film = seed("Film", Kind::recording, 2);
    {
        const auto model = page();
        model->activate(id(film));
    }
    crossfade.at = clock.now().addMSecs(-1400);
    EXPECT_EQ(page()->openId(), id(film));
    crossfade.at = clock.now().addMSecs(-1500);
    EXPECT_TRUE(page()->openId().isEmpty());
    crossfade.at = QDateTime();
    EXPECT_TRUE(page()->openId().isEmpty());
}

TEST_F(TranscribePageModelTest, RowsShowStageAndSelectionAndFilesGoToTheImport)
{
    const Meeting film = seed(
        "Film", Kind::recording, 1, [](Meeting& m) { m.status = Meeting::Status::processing(); });
    store->saveWaveform({ 0.2f, 0.8f }, film.id);
    const auto model = page();
    const auto role
        = [&](const char* name) { return model->rowModel().value(0, QString::fromLatin1(name)); };
    EXPECT_EQ(role("status").toString(), "processing");
    EXPECT_TRUE(role("waveform").toBool());
    EXPECT_EQ(role("bins").toList().size(), 2);
    queue.setStage(film.id, ImportQueue::Stage::transcribing(1, 4));
    EXPECT_EQ(role("progress").toString(), "Transcribing…");
    EXPECT_EQ(role("phase").toString(), "transcribing");

    model->toggleSelecting();
    model->activate(id(film));
    EXPECT_TRUE(role("selected").toBool());

    model->chooseFiles();
    EXPECT_EQ(files.chosen, 1);
    const QString local = dir.filePath(QStringLiteral("talk.wav"));
    model->dropUrls(
        { QUrl::fromLocalFile(local), QUrl(QStringLiteral("https://example.com/a.mp3")) });
    EXPECT_EQ(files.opened, QStringList({ local }));
}

// An import that finishes while its page is open sweeps its waveform for 1.5 s before the
// finished look; without a waveform, or with reduce motion on, it is finished at once.
TEST_F(TranscribePageModelTest, AnImportFinishingOnScreenSweepsBeforeItsFinishedLook)
{
    struct Case
    {
        const char* name;
        bool waveform;
        bool reduceMotion;
        bool sweeps;
    };
    for (const Case& c :
        { Case { "waveform", true, false, true }, Case { "no waveform", false, false, false },
            Case { "reduce motion", true, true, false } }) {
        SCOPED_TRACE(c.name);
        const Meeting film = importBeingProcessed(c.name, c.waveform, c.reduceMotion);
        const auto model = page();
        navigator.open(film.id);
        auto* stage = qobject_cast<TranscribeStage*>(model->stage());
        ASSERT_TRUE(stage);
        EXPECT_EQ(model->stageBins().size(), c.waveform ? 3 : 0);
        EXPECT_FALSE(stage->finished());

        store->update(film.id, [](Meeting& m) { m.status = Meeting::Status::ready(); });
        model->meetingChanged(film.id);
        EXPECT_EQ(stage->sweeping(), c.sweeps);
        EXPECT_EQ(stage->finished(), !c.sweeps);
        clock.advance(TranscribePageModel::finishSweep - std::chrono::milliseconds(1));
        EXPECT_EQ(stage->sweeping(), c.sweeps);
        clock.advance(std::chrono::milliseconds(1));
        EXPECT_FALSE(stage->sweeping());
        EXPECT_TRUE(stage->finished());
        store->remove(film.id);
    }
    fakeDesktop().setFacts(AppearanceFacts());
}

// The staged finish step by step: the sweep; its tabs at 1.5 s; its speaker line or naming
// card at 2.6 s. Without a waveform or with reduce motion everything is there at once. The
// steps act on the page they began on only: a page opened again for the same record, sent
// back to be transcribed, keeps its own state.
TEST_F(TranscribePageModelTest, AnImportFinishingOnScreenBringsItsTabsThenItsSpeakers)
{
    using std::chrono::milliseconds;
    const std::array<milliseconds, 5> at { milliseconds(0), milliseconds(1499), milliseconds(1500),
        milliseconds(2599), milliseconds(2600) };
    using Steps = std::array<bool, 5>;
    struct Case
    {
        const char* name;
        bool waveform;
        bool reduceMotion;
        bool reopened;
        Steps sweeping;
        Steps tabs;
        Steps names;
        bool arriving;
    };
    const Case cases[] = {
        { "waveform", true, false, false, { 1, 1, 0, 0, 0 }, { 0, 0, 1, 1, 1 }, { 0, 0, 0, 0, 1 },
            true },
        { "no waveform", false, false, false, {}, { 1, 1, 1, 1, 1 }, { 1, 1, 1, 1, 1 }, false },
        { "reduce motion", true, true, false, {}, { 1, 1, 1, 1, 1 }, { 1, 1, 1, 1, 1 }, false },
        { "reopened", true, false, true, {}, {}, { 1, 1, 1, 1, 1 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Meeting film = importBeingProcessed(c.name, c.waveform, c.reduceMotion);
        const auto model = page();
        navigator.open(film.id);
        EXPECT_FALSE(model->finishedShown());
        EXPECT_TRUE(model->namesIn());

        const auto began = clock.monotonicMs();
        store->update(film.id, [](Meeting& m) { m.status = Meeting::Status::ready(); });
        model->meetingChanged(film.id);
        if (c.reopened) {
            navigator.open(std::nullopt);
            store->update(film.id, [](Meeting& m) { m.status = Meeting::Status::processing(); });
            model->meetingChanged(film.id);
            navigator.open(film.id);
        }
        EXPECT_EQ(model->arriving(), c.arriving);
        for (std::size_t step = 0; step < at.size(); ++step) {
            SCOPED_TRACE(at[step].count());
            clock.advance(at[step] - milliseconds(clock.monotonicMs() - began));
            auto* stage = qobject_cast<TranscribeStage*>(model->stage());
            ASSERT_TRUE(stage);
            EXPECT_EQ(stage->sweeping(), c.sweeping[step]);
            EXPECT_EQ(stage->finished(), bool(c.tabs[step]));
            EXPECT_EQ(model->finishedShown(), c.tabs[step]);
            EXPECT_EQ(model->namesIn(), c.names[step]);
        }
        store->remove(film.id);
    }
    fakeDesktop().setFacts(AppearanceFacts());
}

TEST_F(TranscribePageModelTest, OneChangedRecordIsReadAgainInItsPlace)
{
    seed("Oldest", Kind::recording, 30);
    const Meeting middle = seed("Middle", Kind::voiceMessage, 20);
    seed("Newest", Kind::transcript, 10);
    const auto model = page();

    const Meeting made = seed("Made now", Kind::voiceMessage, 15);
    model->meetingChanged(made.id);
    EXPECT_EQ(titles(*model), QStringList({ "Newest", "Made now", "Middle", "Oldest" }));

    store->update(middle.id, [](Meeting& m) { m.title = QStringLiteral("Renamed"); });
    model->setSearch(QStringLiteral("renamed"));
    model->meetingChanged(middle.id);
    EXPECT_EQ(titles(*model), QStringList({ "Renamed" })) << "the search sees the new text";

    model->setSearch(QString());
    store->remove(made.id);
    model->meetingChanged(made.id);
    // A record that became a meeting leaves the page.
    store->update(middle.id, [](Meeting& m) { m.setKind(Kind::meeting); });
    model->meetingChanged(middle.id);
    EXPECT_EQ(titles(*model), QStringList({ "Newest", "Oldest" }));
}

TEST_F(TranscribePageModelTest, AReadDeliveredAfterNewerChangesKeepsTheChanges)
{
    const Meeting renamed = seed("Before", Kind::recording, 30);
    const Meeting removed = seed("Removed", Kind::voiceMessage, 20);
    seed("Kept", Kind::transcript, 10);
    TranscribePageModel::Services services;
    services.store = store;
    services.clock = &clock;
    TranscribePageModel model(std::move(services));
    // The read has seen the records as they were; its batch waits for the loop.
    test::poolDone();
    ASSERT_FALSE(model.loaded());

    store->update(renamed.id, [](Meeting& m) { m.title = QStringLiteral("After"); });
    model.meetingChanged(renamed.id);
    store->remove(removed.id);
    model.meetingChanged(removed.id);
    const Meeting made = seed("Made", Kind::voiceMessage, 5);
    model.meetingChanged(made.id);
    EXPECT_EQ(titles(model), QStringList({ "Made", "After" })) << "changes show while it reads";

    ASSERT_TRUE(test::readToTheEnd(model));
    EXPECT_EQ(titles(model), QStringList({ "Made", "Kept", "After" }));
    EXPECT_EQ(model.itemCount(), 3);
}

TEST_F(TranscribePageModelTest, AShownPageShowsTheItemsItKeptWithoutReadingAgain)
{
    seed("Old", Kind::recording, 30);
    seed("New", Kind::voiceMessage, 10);
    const auto model = page();
    model->chooseFilter(QStringLiteral("Voice messages"));
    model->setSearch(QStringLiteral("new"));
    const Meeting made = seed("Made", Kind::transcript, 5);
    model->meetingChanged(made.id);

    model->pageShown();
    EXPECT_FALSE(model->reading());
    EXPECT_EQ(titles(*model), QStringList({ "Made", "New", "Old" }));
    EXPECT_EQ(model->itemCount(), 3);
}

} // namespace
} // namespace lumavert
