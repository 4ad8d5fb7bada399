#include "app/transcribe/VoiceMessageDetailModel.h"

#include "app/meetings/MeetingPageActions.h"
#include "app/transcribe/TranscriptExportFiles.h"
#include "app/transcribe/VoiceTranscript.h"
#include "core/foundation/KeychainStore.h"
#include "platform/SecretStore.h"
#include "platform/fake/FakeFileManager.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/app/transcribe/KeptAudioFixture.h"
#include "tests/app/transcribe/VoiceMessageFixture.h"
#include "tests/support/RecordingImportQueue.h"

#include <QSignalSpy>

namespace lumavert::test {
namespace {

// Records what the page asked of the meeting controller, and whether the page's player was
// still playing when the item was deleted.
class RecordingActions final : public MeetingPageActions
{
public:
    void renameSpeaker(const QUuid&, const QString&, const QString&) override { }
    void renameMeeting(const QUuid&, const QString& title) override
    {
        log << QStringLiteral("rename ") + title;
    }
    void editTranscriptLine(const QUuid&, qsizetype, const QString&) override { }
    void deleteMeeting(const QUuid&) override
    {
        playingWhenDeleted = player && player->playing();
        log << QStringLiteral("delete");
    }
    void rewriteNotes(const QUuid&, const std::optional<QString>&) override { }
    void processMeeting(const QUuid&) override { log << QStringLiteral("process"); }
    void startRecording() override { }
    void stopRecording() override { }

    QStringList log;
    TranscriptPlayer* player = nullptr;
    bool playingWhenDeleted = false;
};

class VoiceMessageDetailModelTest : public KeptAudioFixture
{
protected:
    void SetUp() override
    {
        KeptAudioFixture::SetUp();
        SecretStore::install(secrets);
        ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-test-key")));
        Pasteboard::install(board);
        exports = std::make_unique<TranscriptExportFiles>(
            dialogs, std::make_shared<MeetingStore>(store()));
        work = std::make_unique<TranscribeWork>(
            TranscribeWork::Services { store(), clients, languages });
    }
    void TearDown() override
    {
        script.releaseAll();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        KeychainStore::deleteKey(false);
        SecretStore::install(nullptr);
    }

    // A ready voice message of two speakers, stored.
    Meeting voice(double duration = 45, const std::function<void(Meeting&)>& change = {})
    {
        Meeting meeting = item(Meeting::Kind::voiceMessage, Meeting::Status::ready(), duration);
        meeting.transcript
            = { { QStringLiteral("Ana"), QStringLiteral("Hi there. See you at six."), 0.0 },
                  { QStringLiteral("Ben"), QStringLiteral("Sure."), 20.0 } };
        if (change)
            change(meeting);
        return saved(meeting);
    }
    std::unique_ptr<VoiceMessageDetailModel> page(const Meeting& meeting)
    {
        player = std::make_unique<TranscriptPlayer>(meeting.id, playerServices());
        actions.player = player.get();
        VoiceMessageDetailModel::Services services;
        services.store = std::make_shared<MeetingStore>(store());
        services.actions = &actions;
        services.clock = &clock;
        services.imports = &queue;
        services.work = work.get();
        services.audio = audio;
        services.files = files;
        services.exports = exports.get();
        services.player = player.get();
        return std::make_unique<VoiceMessageDetailModel>(meeting, std::move(services));
    }
    static QStringList titles(const QVariantList& menu)
    {
        QStringList list;
        for (const QVariant& entry : menu)
            list << entry.toMap()[QStringLiteral("title")].toString();
        return list;
    }
    Meeting stored(const QUuid& id) const { return store().load(id).value_or(Meeting {}); }
    bool settle(const std::function<bool()>& done)
    {
        for (int round = 0; round < 500 && !done(); ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    FakeClock clock;
    RecordingImportQueue queue { clock };
    TextScript script;
    std::shared_ptr<ScriptedTextClients> clients
        = std::make_shared<ScriptedTextClients>(script, clock);
    std::shared_ptr<FixedLanguages> languages = std::make_shared<FixedLanguages>();
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<FakePasteboard> board = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeFileManager> files = std::make_shared<FakeFileManager>();
    std::unique_ptr<TranscribeWork> work;
    RecordingActions actions;
    std::unique_ptr<TranscriptExportFiles> exports;
    std::unique_ptr<TranscriptPlayer> player;
};

TEST_F(VoiceMessageDetailModelTest, TheMetaLineJoinsTheKnownFacts)
{
    struct Case
    {
        double duration;
        std::optional<QString> spoken;
        std::optional<QString> source;
        std::optional<bool> titleIsUser;
        QStringList after;
    };
    const Case cases[] = {
        { 45, std::nullopt, QStringLiteral("note.ogg"), std::nullopt, { "45 sec" } },
        { 45, std::nullopt, QStringLiteral("note.ogg"), false, { "45 sec" } },
        { 120, QStringLiteral("de-DE"), QStringLiteral("note.opus"), true,
            { "2 min", "German", "from note.opus" } },
        { 120, QStringLiteral("pt-BR"), QStringLiteral(""), true, { "2 min", "Portuguese" } },
        { 120, QStringLiteral(""), std::nullopt, true, { "2 min" } },
        { 0, std::nullopt, std::nullopt, std::nullopt, { "\u2014" } },
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const Case& c : cases) {
        Meeting meeting = item(Meeting::Kind::voiceMessage, Meeting::Status::ready(), c.duration);
        meeting.startedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 5));
        meeting.spokenLanguage = c.spoken;
        meeting.sourceName = c.source;
        meeting.titleIsUser = c.titleIsUser;
        QStringList parts = VoiceMessageDetailModel::metaLine(meeting, english).split(" · ");
        ASSERT_FALSE(parts.isEmpty());
        EXPECT_TRUE(parts.takeFirst().startsWith(QStringLiteral("March 4, 2026 9:05")))
            << c.after.join(u'|').toStdString();
        EXPECT_EQ(parts, c.after);
    }
}

TEST_F(VoiceMessageDetailModelTest, SummarizeIsOfferedForLongItemsOrAnyGist)
{
    struct Case
    {
        double duration;
        std::optional<QString> gist;
        bool shown;
        QString title;
    };
    const Case cases[] = {
        { 45, std::nullopt, false, "Summarize" },
        { 60, std::nullopt, false, "Summarize" },
        { 61, std::nullopt, true, "Summarize" },
        { 45, QStringLiteral("Dinner at six."), true, "Summarize again" },
        { 45, QStringLiteral(""), true, "Summarize again" },
    };
    for (const Case& c : cases) {
        const auto model = page(voice(c.duration, [&c](Meeting& m) { m.gist = c.gist; }));
        EXPECT_EQ(model->summarizeShown(), c.shown) << c.duration;
        EXPECT_EQ(model->summarizeTitle(), c.title) << c.duration;
        EXPECT_EQ(model->summary().isEmpty(), !c.gist || c.gist->isEmpty())
            << "an empty gist shows no section";
    }
}

TEST_F(VoiceMessageDetailModelTest, TheActionLabelsFollowTheItemsJobs)
{
    const Meeting message = voice(90);
    const auto model = page(message);
    const auto other = page(voice(90));
    script.hold = true;
    QSignalSpy changes(model.get(), &VoiceMessageDetailModel::workChanged);
    model->translate(QStringLiteral("de-DE"));
    EXPECT_TRUE(model->translating());
    EXPECT_EQ(model->translateTitle(), QStringLiteral("Translating…"));
    EXPECT_FALSE(other->translating()) << "another item's page is not busy";
    model->summarize();
    EXPECT_EQ(model->summarizeTitle(), QStringLiteral("Summarizing…"));
    EXPECT_TRUE(model->translating()) << "a summary may run beside a translation";
    EXPECT_GE(changes.count(), 2);

    script.answer(0, QStringLiteral("Translation: Hallo."));
    script.answer(1, QStringLiteral("Dinner at six."));
    ASSERT_TRUE(settle([&] { return !model->translating() && !model->summarizing(); }));
    EXPECT_EQ(model->translateTitle(), QStringLiteral("Translate"));
    model->setMeeting(stored(message.id));
    EXPECT_EQ(model->summarizeTitle(), QStringLiteral("Summarize again"));
    ASSERT_EQ(model->translations().size(), 1);
    EXPECT_EQ(model->translations()[0].toMap()[QStringLiteral("text")].toString(),
        QStringLiteral("Hallo."));

    KeychainStore::deleteKey(false);
    model->translate(QStringLiteral("fr-FR"));
    EXPECT_EQ(model->problem(), TranscribeWork::translateKeyText);
    EXPECT_EQ(other->problem(), QString());
}

TEST_F(VoiceMessageDetailModelTest, TheMoreMenuListsOnlyWhatIsThere)
{
    const QString own = write(root.filePath(QStringLiteral("mine/note.ogg")));
    const Meeting message = voice(45, [&own](Meeting& m) { m.sourcePath = own; });
    const QString kept = put(message, QStringLiteral("audio.m4a"));
    put(message, QStringLiteral("mic.caf"));
    const auto model = page(message);
    const QStringList all { "Rename…", "Show Original File in Folder", "Save Audio As M4A…",
        "Delete Audio…", "", "Delete…" };
    EXPECT_EQ(titles(model->moreMenu()), all);
    const QVariantMap last = model->moreMenu().last().toMap();
    EXPECT_TRUE(last[QStringLiteral("destructive")].toBool());
    EXPECT_EQ(model->moreMenu()[4].toMap()[QStringLiteral("action")], QStringLiteral("separator"));

    // Looked for again each time: a moved source and a deleted kept copy leave their items out.
    QFile::remove(own);
    QFile::remove(kept);
    EXPECT_EQ(
        titles(model->moreMenu()), QStringList({ "Rename…", "Delete Audio…", "", "Delete…" }));
    model->showOriginal();
    EXPECT_TRUE(files->shown.isEmpty());

    Meeting failed = message;
    failed.status = Meeting::Status::failed(QStringLiteral("Unreadable file"));
    model->setMeeting(failed);
    EXPECT_EQ(titles(model->moreMenu()), QStringList({ "Rename…", "", "Delete…" }))
        << "a failed item offers no audio deletion";
    EXPECT_FALSE(model->ready());
    EXPECT_EQ(model->failure(), QStringLiteral("Unreadable file"));
    model->tryAgain();
    EXPECT_EQ(actions.log, QStringList({ "process" }));
}

TEST_F(VoiceMessageDetailModelTest, ExportOffersTheThreeFormatsInOrder)
{
    const auto model = page(voice());
    QStringList titles;
    for (const QVariant& entry : model->exportFormats())
        titles << entry.toMap()[QStringLiteral("title")].toString();
    EXPECT_EQ(titles, QStringList({ "Text file", "Subtitles (SRT)", "Word document" }));

    model->exportAs(QStringLiteral("subtitles"));
    ASSERT_TRUE(settle([&] { return dialogs->saves == 1; }));
    EXPECT_TRUE(dialogs->lastProposedName.endsWith(QStringLiteral(".srt")));
    model->exportAs(QStringLiteral("pdf"));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->saves, 1) << "an unknown format asks nothing";
}

TEST_F(VoiceMessageDetailModelTest, ShowOriginalRevealsTheItemsOwnFile)
{
    const QString own = write(root.filePath(QStringLiteral("mine/note.ogg")));
    const auto model = page(voice(45, [&own](Meeting& m) { m.sourcePath = own; }));
    model->showOriginal();
    EXPECT_EQ(files->shown, QStringList({ QFileInfo(own).absoluteFilePath() }));
}

TEST_F(VoiceMessageDetailModelTest, CopiedShowsForOneAndAHalfSecondsFromTheFirstCopy)
{
    const auto model = page(voice());
    QSignalSpy changes(model.get(), &VoiceMessageDetailModel::copiedChanged);
    model->copyText();
    EXPECT_EQ(board->readPlainText(), stored(model->meeting().id).messageText());
    EXPECT_EQ(model->copyTitle(), QStringLiteral("Copied"));
    EXPECT_EQ(model->copySymbol(), QStringLiteral("checkmark"));
    clock.advance(std::chrono::milliseconds(1000));
    model->copyText();
    EXPECT_TRUE(model->copied());
    clock.advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(model->copied());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(model->copied()) << "the first copy's reset ends the confirmation";
    EXPECT_EQ(model->copyTitle(), QStringLiteral("Copy"));
    const int seen = int(changes.count());
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(changes.count(), seen) << "the second reset finds nothing to end";

    model->copyToPasteboard(QStringLiteral("Hallo."));
    EXPECT_EQ(board->readPlainText(), QStringLiteral("Hallo."));
    EXPECT_FALSE(model->copied()) << "a section's copy shows no confirmation";
}

TEST_F(VoiceMessageDetailModelTest, DeletingStopsThePlayerFirstThenGoesBack)
{
    const Meeting message = voice();
    put(message, QStringLiteral("audio.m4a"));
    const auto model = page(message);
    player->play(1.0);
    ASSERT_TRUE(player->playing());
    QSignalSpy back(model.get(), &VoiceMessageDetailModel::backRequested);
    model->setConfirmDelete(true);
    model->deleteItem();
    EXPECT_EQ(actions.log, QStringList({ "delete" }));
    EXPECT_FALSE(actions.playingWhenDeleted);
    EXPECT_EQ(back.count(), 1);
    EXPECT_FALSE(model->confirmDelete());
}

TEST_F(VoiceMessageDetailModelTest, DeletingTheAudioKeepsTheTextAndLoadsThePlayerAgain)
{
    const Meeting message = voice();
    const QString kept = put(message, QStringLiteral("audio.m4a"));
    const auto model = page(message);
    ASSERT_TRUE(player->available());
    player->play(1.0);
    model->deleteAudio();
    EXPECT_FALSE(player->playing());
    EXPECT_FALSE(QFile::exists(kept));
    const Meeting after = stored(message.id);
    EXPECT_TRUE(after.audioRemoved.value_or(false));
    EXPECT_EQ(after.transcript, message.transcript);
    EXPECT_TRUE(actions.log.isEmpty()) << "the item stays";

    model->setMeeting(after);
    EXPECT_TRUE(model->audioRemoved());
    EXPECT_FALSE(player->available()) << "the page looked for its audio again";
    EXPECT_EQ(player->cursor()->starts().size(), 3u);
}

TEST_F(VoiceMessageDetailModelTest, RenameTakesTheTrimmedTitleAndIgnoresABlankOne)
{
    const auto model = page(voice());
    model->beginRename();
    EXPECT_TRUE(model->renaming());
    EXPECT_EQ(model->newTitle(), QStringLiteral("Call with Ana"));
    model->setNewTitle(QStringLiteral("  Dinner plans  "));
    model->commitRename();
    EXPECT_FALSE(model->renaming());
    model->beginRename();
    model->setNewTitle(QStringLiteral("   "));
    model->commitRename();
    EXPECT_EQ(actions.log, QStringList({ "rename Dinner plans" }));
}

TEST_F(VoiceMessageDetailModelTest, RemovingATranslationStoresTheOthers)
{
    const Meeting message = voice(45, [](Meeting& m) {
        m.saveTranslation(QStringLiteral("Hallo."), QStringLiteral("de-DE"));
        m.saveTranslation(QStringLiteral("سلام."), QStringLiteral("fa-IR"));
    });
    const auto model = page(message);
    model->removeTranslation(QStringLiteral("de-DE"));
    const Meeting after = stored(message.id);
    ASSERT_TRUE(after.translations.has_value());
    ASSERT_EQ(after.translations->size(), 1u);
    EXPECT_EQ(after.translations->front().language, QStringLiteral("fa-IR"));

    store().remove(message.id);
    model->removeTranslation(QStringLiteral("fa-IR"));
    EXPECT_FALSE(store().load(message.id).has_value()) << "a deleted item is not made again";
}

TEST_F(VoiceMessageDetailModelTest, SectionsCarryTheirLabelsDirectionAndCaptions)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(18, 30));
    const Meeting message = voice(45, [&when](Meeting& m) {
        m.gist = QStringLiteral("Ana asks about dinner.");
        m.gistLanguage = QStringLiteral("de-DE");
        m.saveTranslation(QStringLiteral("Hallo."), QStringLiteral("de-DE"));
        m.saveTranslation(
            QStringLiteral("سلام، ساعت شش می‌بینمت."), QStringLiteral("fa-IR"));
        m.replies = std::vector<Meeting::SavedReply> {
            { QStringLiteral("Yes!"), QStringLiteral("en-US"), QString(), when },
            { QStringLiteral("Sí, a las seis."), QStringLiteral("es-ES"), QStringLiteral("say yes"),
                when },
        };
    });
    const auto model = page(message);
    EXPECT_EQ(
        model->summary()[QStringLiteral("label")].toString(), QStringLiteral("Summary · German"));
    EXPECT_EQ(model->summary()[QStringLiteral("text")].toString(),
        QStringLiteral("Ana asks about dinner."));

    Meeting bare = message;
    bare.gistLanguage.reset();
    model->setMeeting(bare);
    EXPECT_EQ(model->summary()[QStringLiteral("label")].toString(), QStringLiteral("Summary"));

    const QVariantList translations = model->translations();
    ASSERT_EQ(translations.size(), 2);
    EXPECT_EQ(translations[0].toMap()[QStringLiteral("label")].toString(),
        QStringLiteral("Translation · German"));
    EXPECT_FALSE(translations[0].toMap()[QStringLiteral("rightToLeft")].toBool());
    EXPECT_EQ(
        translations[1].toMap()[QStringLiteral("language")].toString(), QStringLiteral("fa-IR"));
    EXPECT_TRUE(translations[1].toMap()[QStringLiteral("rightToLeft")].toBool());

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto& replies = *message.replies;
    const QString date = VoiceMessageDetailModel::replyCaption(replies[0], english);
    EXPECT_TRUE(date.startsWith(QStringLiteral("March 4, 2026 6:30"))) << date.toStdString();
    EXPECT_FALSE(date.contains(QStringLiteral("you asked")));
    EXPECT_EQ(VoiceMessageDetailModel::replyCaption(replies[1], english),
        date + QStringLiteral(" · you asked “say yes”"));
    EXPECT_EQ(model->replies().size(), 2);
}

TEST_F(VoiceMessageDetailModelTest, SentenceStartsFollowTheTranscript)
{
    const Meeting message = voice(40);
    const auto model = page(message);
    const auto expected = TranscriptTiming::sentences(message.transcript, message.duration);
    ASSERT_EQ(expected.size(), 3u);
    std::vector<double> starts;
    for (const auto& sentence : expected)
        starts.push_back(sentence.start);
    EXPECT_EQ(player->cursor()->starts(), starts);
    EXPECT_EQ(model->timedTranscript().timed(), expected);

    Meeting longer = message;
    longer.transcript.push_back({ QStringLiteral("Ana"), QStringLiteral("Great. Bye."), 30.0 });
    model->setMeeting(longer);
    EXPECT_EQ(player->cursor()->starts().size(), 5u);
    EXPECT_EQ(model->timedTranscript().paragraphs().size(), 3);
}

TEST_F(VoiceMessageDetailModelTest, TheQueuesStageIsShownWhileTranscribing)
{
    const Meeting message = voice(45, [](Meeting& m) { m.status = Meeting::Status::processing(); });
    const auto model = page(message);
    const QString waiting = model->progressText();
    queue.setStage(message.id, ImportQueue::Stage::transcribing(1, 3));
    model->setMeeting(model->meeting(), true);
    EXPECT_NE(model->progressText(), waiting);
    EXPECT_FALSE(model->progressText().isEmpty());
}

} // namespace
} // namespace lumavert::test
