#include "tests/app/transcribe/VoiceMessageFixture.h"

#include "app/news/MeetingControlling.h"
#include "app/transcribe/UserLanguages.h"
#include "base/TranslateLanguages.h"
#include "core/meetings/LanguageTags.h"
#include "core/meetings/MeetingNotesClient.h"

#include <QDir>
#include <QFile>

namespace lumavert::test {
namespace {

class RecordingMeetings final : public MeetingControlling
{
public:
    Phase phase() const override { return m_phase; }
    bool demoRunning() const override { return false; }
    std::optional<MeetingSummary> loadMeeting(const QUuid&) override { return std::nullopt; }
    Phase m_phase;
};

using VoiceMessageControllerTest = VoiceMessageTest;

// --- Batches

TEST_F(VoiceMessageControllerTest, AnOpenPanelGrowsByNewIdsUntilItsReplyIsDone)
{
    const QUuid first = save({ 20, QStringLiteral("es-ES"), QStringLiteral("Hola.") });
    const QUuid second = save({});
    script.hold = true;
    open({ first });
    ASSERT_EQ(controller->translations().value(first), Work::working());
    controller->writeReply(false);
    ASSERT_EQ(controller->reply(), ReplyState::writing());

    controller->show({ first, second, first }, std::nullopt);
    EXPECT_EQ(controller->ids(), (QList<QUuid> { first, second })) << "nothing twice";
    EXPECT_EQ(controller->translations().value(first), Work::working()) << "state kept";
    EXPECT_EQ(controller->replyTarget(), target) << "no new target keeps the old one";

    script.answer(1, QStringLiteral("Hi back."));
    ASSERT_TRUE(settle([&] { return controller->reply().kind == ReplyState::done({}).kind; }));
    const QUuid third = save({});
    controller->show({ third }, std::nullopt);
    EXPECT_EQ(controller->ids(), QList<QUuid> { third }) << "a done reply starts a new batch";
    EXPECT_TRUE(controller->translations().isEmpty());
    EXPECT_EQ(controller->reply(), ReplyState::idle());
    EXPECT_EQ(controller->summary(), Work::idle());
    EXPECT_FALSE(controller->lastSavedReply().has_value());

    panel.visible = false;
    controller->show({ first }, std::nullopt);
    EXPECT_EQ(controller->ids(), QList<QUuid> { first }) << "a hidden panel starts afresh";
    EXPECT_EQ(panel.shows, 4);
}

TEST_F(VoiceMessageControllerTest, AHiddenPanelOnlyReloadsItsRecords)
{
    const QUuid id = save({ 200, QStringLiteral("de-DE"), QStringLiteral("Hallo.") });
    panel.visible = false;
    // Showing reloads before the panel is up: nothing starts yet.
    controller->show({ id }, target);
    EXPECT_TRUE(script.calls.empty());
    panel.visible = false;
    controller->reload();
    EXPECT_TRUE(script.calls.empty());
    ASSERT_EQ(controller->messages().size(), 1u);

    panel.visible = true;
    controller->reload();
    EXPECT_EQ(script.count(QStringLiteral("Hallo.")), 2u) << "translated and summarised";
    controller->reload();
    EXPECT_EQ(script.calls.size(), 2u) << "each decision once per batch";
}

TEST_F(VoiceMessageControllerTest, AMeetingsChangedNotificationReloadsTheBatch)
{
    const QUuid id = save({ 20, QStringLiteral("en-US"), QString(), false });
    open({ id });
    EXPECT_FALSE(controller->allReady());
    change(id, [](Meeting& meeting) {
        meeting.status = Meeting::Status::ready();
        meeting.transcript = { { QStringLiteral("A"), QStringLiteral("Done now."), 0.0 } };
    });
    ASSERT_TRUE(settle([&] { return controller->allReady(); }));
    EXPECT_EQ(controller->messages().front().transcript.size(), 1u);
}

// A batch shown again takes the records it holds as the store's notices left them, reads the
// others, and keeps the order and only the ids asked.
TEST_F(VoiceMessageControllerTest, ABatchShownAgainIsTheStoresAsNoticed)
{
    const QUuid first = save({ 20, QStringLiteral("en-US"), QStringLiteral("One.") });
    const QUuid second = save({ 20, QStringLiteral("en-US"), QStringLiteral("Two.") });
    const auto texts = [&] {
        QStringList out;
        for (const Meeting& message : controller->messages())
            out << (message.transcript.empty() ? QString() : message.transcript.front().text);
        return out;
    };
    panel.visible = false;
    controller->show({ first }, target);
    change(first, [](Meeting& meeting) {
        meeting.transcript = { { QStringLiteral("A"), QStringLiteral("One, changed."), 0.0 } };
    });
    ASSERT_TRUE(settle([&] { return texts() == QStringList { "One, changed." }; }));

    panel.visible = false;
    controller->show({ second, first }, target);
    EXPECT_EQ(texts(), (QStringList { "Two.", "One, changed." }));

    store.remove(first);
    ASSERT_TRUE(settle([&] { return texts() == QStringList { "Two." }; }));
    panel.visible = false;
    controller->show({ first }, target);
    EXPECT_TRUE(controller->messages().empty()) << "a removed record is not held";
}

TEST_F(VoiceMessageControllerTest, AutomaticSummaryForLongOrSeveralMessages)
{
    struct Case
    {
        std::vector<double> durations;
        bool summarised;
    };
    const std::vector<Case> cases {
        { { 60 }, false },
        { { 120 }, false },
        { { 70, 70 }, true },
        { { 5, 5 }, false },
        { { 5, 5, 5 }, true },
        { { 121 }, true },
    };
    for (const Case& c : cases) {
        script.calls.clear();
        panel.visible = false;
        QList<QUuid> ids;
        for (double seconds : c.durations)
            ids.append(save({ seconds }));
        open(ids);
        EXPECT_EQ(
            controller->summary().kind != VoiceMessageController::WorkCase::idle, c.summarised)
            << c.durations.size() << " × " << c.durations.front();
        EXPECT_EQ(script.count(QStringLiteral("Hello there.")) > 0, c.summarised);
    }
}

TEST_F(VoiceMessageControllerTest, NoAutomaticSummaryUntilEveryMessageIsReady)
{
    const QUuid a = save({ 70 });
    const QUuid b = save({ 70, QStringLiteral("en-US"), QString(), false });
    open({ a, b });
    EXPECT_EQ(controller->summary(), Work::idle());
    change(b, [](Meeting& meeting) {
        meeting.status = Meeting::Status::ready();
        meeting.transcript = { { QStringLiteral("A"), QStringLiteral("Later."), 0.0 } };
    });
    ASSERT_TRUE(settle([&] { return controller->summary().kind == Work::done({}).kind; }));
}

TEST_F(VoiceMessageControllerTest, OnlyForeignMessagesAreTranslatedByThemselves)
{
    languages->preferredList = { QStringLiteral("de-DE"), QStringLiteral("en-US") };
    const QUuid own = save({ 20, QStringLiteral("en-GB"), QStringLiteral("Cheers.") });
    open({ own });
    EXPECT_TRUE(controller->translations().isEmpty());
    EXPECT_EQ(controller->translationTarget(), QStringLiteral("de-DE"))
        << "the target still moves to another language of the user";

    const QUuid foreign = save({ 20, QStringLiteral("es-MX"), QStringLiteral("Hola.") });
    const QUuid silent = save({ 20, QStringLiteral("es-MX"), QString() });
    panel.visible = false;
    open({ foreign, silent });
    EXPECT_EQ(controller->translations().value(foreign), Work::done(QStringLiteral("An answer.")));
    EXPECT_FALSE(controller->translations().contains(silent)) << "no transcript, no entry";
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_TRUE(script.calls[0]->prompt.contains(QStringLiteral("German")));
}

// A desktop in the C locale, as a system with no language set runs: an English message is the
// user's own and left alone, a German one is put into English.
TEST_F(VoiceMessageControllerTest, InTheCLocaleEnglishIsTheUsersOwnLanguage)
{
    languages->preferredList = UserLanguages::preferredOf(QString(), QLocale::c());
    const QUuid own = save({ 20, QStringLiteral("en-US"), QStringLiteral("Cheers.") });
    open({ own });
    EXPECT_TRUE(controller->translations().isEmpty());
    EXPECT_TRUE(script.calls.empty());

    const QUuid foreign = save({ 20, QStringLiteral("de-DE"), QStringLiteral("Prost.") });
    panel.visible = false;
    open({ foreign });
    EXPECT_EQ(controller->translationTarget(), QStringLiteral("en-US"));
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_TRUE(script.calls[0]->prompt.contains(QStringLiteral("English")));
}

// The desktop's ordered list comes first; the C locale, which Qt names "C", reads as English,
// and "C" in the list names no language.
TEST(UserLanguagesTest, TheDesktopsListComesFirstAndTheCLocaleSpeaksEnglish)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case
    {
        const char* name;
        QString variable;
        QLocale locale;
        QStringList expected;
    };
    const Case cases[] = {
        { "C locale", QString(), QLocale::c(), { QStringLiteral("en-US") } },
        { "C locale and a list", QStringLiteral("fr:C"), QLocale::c(),
            { QStringLiteral("fr"), QStringLiteral("en-US") } },
        { "German locale", QString(), german, german.uiLanguages() },
        { "list before locale", QStringLiteral("pt_BR:fr"), german,
            QStringList { QStringLiteral("pt_BR"), QStringLiteral("fr") } + german.uiLanguages() },
    };
    for (const Case& each : cases)
        EXPECT_EQ(UserLanguages::preferredOf(each.variable, each.locale), each.expected)
            << each.name;
}

TEST_F(VoiceMessageControllerTest, ARetriedTranscriptionDecidesItsTranslationAgain)
{
    const QUuid id = save({ 20, QStringLiteral("it-IT"), QStringLiteral("Ciao.") });
    open({ id });
    ASSERT_EQ(script.calls.size(), 1u);
    controller->forgetAutoStart(id.toString(QUuid::WithoutBraces));
    controller->reload();
    EXPECT_EQ(script.calls.size(), 1u) << "decided again, its saved translation is reused";
    EXPECT_FALSE(controller->autoStarted().isEmpty());
}

// --- Translation and summary

TEST_F(VoiceMessageControllerTest, KnownTextIsShownWithoutAskingTheModel)
{
    const QUuid french = save({ 20, QStringLiteral("fr-FR"), QStringLiteral("Bonjour.") });
    const QUuid spanish = save({ 20, QStringLiteral("it-IT"), QStringLiteral("Ciao.") });
    change(spanish, [](Meeting& meeting) {
        meeting.saveTranslation(QStringLiteral("Hola."), QStringLiteral("es-ES"));
    });
    languages->preferredList = { QStringLiteral("it-IT"), QStringLiteral("fr-FR") };
    open({ french, spanish });
    ASSERT_TRUE(script.calls.empty());

    controller->setShowingTranslation(false);
    controller->translate(std::optional(french), QStringLiteral("fr-CA"));
    EXPECT_EQ(controller->translations().value(french), Work::done(QStringLiteral("Bonjour.")));
    EXPECT_EQ(languages->recentList.front(), QStringLiteral("fr-CA"));
    EXPECT_TRUE(controller->showingTranslation());

    controller->translate(std::optional(spanish), QStringLiteral("es-419"));
    EXPECT_EQ(controller->translations().value(spanish), Work::done(QStringLiteral("Hola.")));
    EXPECT_FALSE(controller->translations().contains(french)) << "a new target starts over";
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(VoiceMessageControllerTest, ADoneTranslationKeepsItsOwnLanguage)
{
    languages->preferredList = { QStringLiteral("en-US"), QStringLiteral("de-DE") };
    const QUuid spanish = save({ 20, QStringLiteral("es-ES"), QStringLiteral("Hola.") });
    open({ spanish });
    ASSERT_EQ(controller->translationTarget(), QStringLiteral("en-US"));
    const QUuid english = save({ 20, QStringLiteral("en-GB"), QStringLiteral("Hi.") });
    controller->show({ english }, std::nullopt);
    EXPECT_EQ(controller->translationTarget(), QStringLiteral("de-DE"))
        << "the English message moved the target";
    EXPECT_EQ(controller->translations().value(spanish).language, QStringLiteral("en-US"));
    const QVariantMap shown = controller->property("translations")
                                  .toMap()
                                  .value(spanish.toString(QUuid::WithoutBraces).toUpper())
                                  .toMap();
    EXPECT_EQ(shown.value(QStringLiteral("language")), QStringLiteral("en-US"));
    EXPECT_EQ(shown.value(QStringLiteral("text")), QStringLiteral("An answer."));

    change(spanish, [](Meeting& meeting) {
        meeting.saveTranslation(QStringLiteral("Hallo."), QStringLiteral("de-CH"));
    });
    controller->reload();
    controller->translate(std::optional(spanish), std::nullopt);
    EXPECT_EQ(controller->translations().value(spanish), Work::done(QStringLiteral("Hallo.")));
    EXPECT_EQ(controller->translations().value(spanish).language, QStringLiteral("de-CH"));
}

TEST_F(VoiceMessageControllerTest, ATranslationIsStoredUnderTheTargetItWasAskedIn)
{
    const QUuid id = save({ 20, QStringLiteral("ja-JP"), QStringLiteral("Konnichiwa.") });
    change(id, [](Meeting& meeting) {
        meeting.saveTranslation(QStringLiteral("Old"), QStringLiteral("en-GB"));
        meeting.saveTranslation(QStringLiteral("Hallo"), QStringLiteral("de-DE"));
    });
    languages->preferredList = { QStringLiteral("ja-JP") };
    open({ id });
    script.hold = true;
    controller->translate(std::nullopt, QStringLiteral("pt-BR"));
    ASSERT_EQ(controller->translations().value(id), Work::working());
    controller->translate(std::optional(id), std::nullopt);
    EXPECT_EQ(script.calls.size(), 1u) << "one request per message while it works";

    script.answer(0, QStringLiteral("Translation: Olá."));
    ASSERT_TRUE(settle([&] {
        return controller->translations().value(id).kind
            != VoiceMessageController::WorkCase::working;
    }));
    EXPECT_EQ(controller->translations().value(id), Work::done(QStringLiteral("Olá.")));
    const auto saved = stored(id).translations.value_or(std::vector<Meeting::SavedTranslation> {});
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved.back(),
        (Meeting::SavedTranslation { QStringLiteral("pt-BR"), QStringLiteral("Olá.") }));

    // A saved translation in the target's base language stands.
    script.hold = false;
    controller->translate(std::nullopt, QStringLiteral("en-US"));
    EXPECT_EQ(controller->translations().value(id), Work::done(QStringLiteral("Old")));
    EXPECT_EQ(controller->translations().value(id).language, QStringLiteral("en-GB"));
    EXPECT_EQ(script.calls.size(), 1u);
}

TEST_F(VoiceMessageControllerTest, ALateAnswerIsStoredButChangesNothingShown)
{
    const QUuid id = save({ 20, QStringLiteral("ko-KR"), QStringLiteral("Annyeong.") });
    languages->preferredList = { QStringLiteral("ko-KR") };
    open({ id });
    script.hold = true;
    controller->translate(std::nullopt, QStringLiteral("de-DE"));
    controller->translate(std::nullopt, QStringLiteral("fr-FR"));
    ASSERT_EQ(script.calls.size(), 2u) << "a new target asks again at once";

    script.answer(0, QStringLiteral("Hallo."));
    spin();
    EXPECT_EQ(controller->translations().value(id), Work::working()) << "the German answer";
    EXPECT_TRUE(stored(id).savedTranslation(QStringLiteral("de-DE")).has_value());
    script.answer(1, QStringLiteral("Salut."));
    ASSERT_TRUE(settle([&] {
        return controller->translations().value(id).kind == VoiceMessageController::WorkCase::done;
    }));
    EXPECT_EQ(controller->translations().value(id).text, QStringLiteral("Salut."));

    // The summary and the reply of a replaced batch.
    controller->summarize();
    controller->writeReply(false);
    ASSERT_EQ(script.calls.size(), 4u);
    panel.visible = false;
    const QUuid next = save({ 20, QStringLiteral("ko-KR"), QStringLiteral("Other.") });
    controller->show({ next }, std::nullopt);
    script.answer(2, QStringLiteral("Someone says hi."));
    script.answer(3, QStringLiteral("Hi!"));
    spin();
    EXPECT_EQ(controller->summary(), Work::idle());
    EXPECT_EQ(controller->reply(), ReplyState::idle()) << "the old chat's reply stays out";
    EXPECT_FALSE(controller->lastSavedReply().has_value());
    EXPECT_EQ(stored(id).gist, QStringLiteral("Someone says hi."));
    EXPECT_EQ(stored(id).replies.value_or(std::vector<Meeting::SavedReply> {}).size(), 1u);
    EXPECT_FALSE(stored(next).replies.has_value());
}

TEST_F(VoiceMessageControllerTest, FailuresShowTheirSentenceAndStoreNothing)
{
    struct Case
    {
        TextScript::Text answer;
        QString sentence;
    };
    const std::vector<Case> cases {
        { QStringLiteral("```\n\n```"), QStringLiteral("Gemini came back empty. Try again.") },
        { QStringLiteral("Reply:  "), QStringLiteral("Gemini came back empty. Try again.") },
        { tl::make_unexpected(MeetingNotesClient::Error(Failure::of(Failure::Case::offline))),
            QStringLiteral("Couldn't reach Gemini. Try again.") },
        { tl::make_unexpected(MeetingNotesClient::Error(Failure::of(Failure::Case::noKey))),
            QStringLiteral("Add your Gemini API key in Settings to get notes.") },
        { tl::make_unexpected(MeetingNotesClient::Error(Failure::of(Failure::Case::quota))),
            QStringLiteral("Your Gemini key reached today's limit. Try again tomorrow.") },
        { tl::make_unexpected(MeetingNotesClient::Error(Failure::of(Failure::Case::busy))),
            QStringLiteral("Gemini is busy right now. Try again in a minute.") },
        { tl::make_unexpected(MeetingNotesClient::Error::other(QStringLiteral("socket"))),
            QStringLiteral("Couldn't reach Gemini. Try again.") },
        { tl::make_unexpected(
              MeetingNotesClient::Error(Failure::server(QStringLiteral("HTTP 500")))),
            QStringLiteral("Gemini couldn't process this voice message (HTTP 500).") },
    };
    for (const Case& c : cases) {
        const QUuid id = save({ 20, QStringLiteral("sv-SE"), QStringLiteral("Hej.") });
        panel.visible = false;
        open({ id });
        script.answers = { c.answer, c.answer, c.answer };
        controller->translate(std::nullopt, QStringLiteral("nl-NL"));
        controller->summarize();
        controller->writeReply(false);
        ASSERT_TRUE(settle([&] { return controller->reply().kind == ReplyState::failed({}).kind; }))
            << c.sentence.toStdString();
        EXPECT_EQ(controller->translations().value(id), Work::failed(c.sentence));
        EXPECT_EQ(controller->summary(), Work::failed(c.sentence));
        EXPECT_EQ(controller->reply(), ReplyState::failed(c.sentence));
        const Meeting record = stored(id);
        EXPECT_FALSE(record.savedTranslation(QStringLiteral("nl-NL")).has_value());
        EXPECT_FALSE(record.gist.has_value());
        EXPECT_FALSE(record.replies.has_value());
    }
}

TEST_F(VoiceMessageControllerTest, RequestsUseTheTextModelsWithLowThinking)
{
    const QUuid id = save({ 20, QStringLiteral("sv-SE"), QStringLiteral("Hej.") });
    open({ id });
    controller->summarize();
    controller->writeReply(false);
    ASSERT_TRUE(settle([&] { return script.calls.size() == 3; }));
    const std::vector<double> timeouts { 90, 90, 60 };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(script.calls[i]->models,
            (QStringList {
                QStringLiteral("gemini-3.5-flash"), QStringLiteral("gemini-3.5-flash-lite") }));
        EXPECT_EQ(script.calls[i]->thinking, QStringLiteral("low"));
        EXPECT_EQ(script.calls[i]->timeout, timeouts[i]) << i;
    }
}

TEST_F(VoiceMessageControllerTest, ASingleMessageKeepsItsSummaryAndABatchDoesNot)
{
    const QUuid one = save({ 20, QStringLiteral("en-US"), QStringLiteral("First.") });
    change(one, [](Meeting& meeting) {
        meeting.setGist(QStringLiteral("Stored gist."), QStringLiteral("en-GB"));
    });
    open({ one });
    controller->summarize();
    EXPECT_EQ(controller->summary(), Work::done(QStringLiteral("Stored gist.")));
    EXPECT_TRUE(script.calls.empty());

    const QUuid two = save({ 20, QStringLiteral("en-US"), QStringLiteral("Second.") });
    controller->show({ two }, std::nullopt);
    script.answers.push_back(QStringLiteral("Summary: Both say hello."));
    controller->summarize();
    ASSERT_TRUE(settle([&] {
        return controller->summary().kind == Work::done({}).kind
            && controller->summary().text != QStringLiteral("Stored gist.");
    }));
    EXPECT_EQ(controller->summary().text, QStringLiteral("Both say hello."));
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_TRUE(script.calls[0]->prompt.contains(QStringLiteral("First.")));
    EXPECT_TRUE(script.calls[0]->prompt.contains(QStringLiteral("Second.")));
    EXPECT_EQ(stored(one).gist, QStringLiteral("Stored gist."))
        << "a batch's summary is not stored";
    EXPECT_FALSE(stored(two).gist.has_value());

    panel.visible = false;
    const QUuid three = save({ 20, QStringLiteral("en-US"), QStringLiteral("Third.") });
    open({ three });
    controller->summarize();
    ASSERT_TRUE(settle([&] { return controller->summary().kind == Work::done({}).kind; }));
    EXPECT_EQ(stored(three).gist, QStringLiteral("An answer."));
    EXPECT_EQ(stored(three).gistLanguage, QStringLiteral("en-US"));
}

TEST_F(VoiceMessageControllerTest, SummaryLanguageFollowsTheUsersOwnLanguages)
{
    languages->preferredList = { QStringLiteral("de-DE"), QStringLiteral("en-US") };
    struct Case
    {
        std::vector<std::optional<QString>> spoken;
        QString language;
    };
    const std::vector<Case> cases {
        { { QStringLiteral("de-AT") }, QStringLiteral("de-AT") },
        { { std::nullopt, QStringLiteral("en-GB") }, QStringLiteral("en-GB") },
        // Any foreign message: the translation target.
        { { QStringLiteral("en-GB"), QStringLiteral("tr-TR") }, QStringLiteral("de-DE") },
        { { std::nullopt }, QStringLiteral("de-DE") },
    };
    for (const Case& c : cases) {
        QList<QUuid> ids;
        for (const auto& spoken : c.spoken)
            ids.append(save({ 5, spoken, QString() }));
        panel.visible = false;
        controller->show(ids, std::nullopt);
        controller->translate(std::nullopt, QStringLiteral("de-DE"));
        EXPECT_EQ(controller->summaryLanguage(), c.language);
    }
}

// --- Reply

TEST_F(VoiceMessageControllerTest, ASpokenInstructionEndsOnlyWithItsTranscript)
{
    const QUuid id = save({});
    open({ id });
    voice.starting = false;
    controller->toggleReplyVoice();
    EXPECT_EQ(controller->reply(), ReplyState::idle());
    EXPECT_EQ(notices, QStringList { VoiceMessageController::microphoneText });

    voice.starting = true;
    keepAudio(id);
    controller->play(id);
    ASSERT_TRUE(controller->playing().has_value());
    controller->toggleReplyVoice();
    EXPECT_EQ(controller->reply(), ReplyState::listening());
    EXPECT_FALSE(controller->playing().has_value()) << "speaking stops playback";
    EXPECT_EQ(panel.keys, 1);
    controller->toggleReplyVoice();
    EXPECT_EQ(voice.stops, 1);
    EXPECT_EQ(controller->reply(), ReplyState::listening()) << "until the transcript comes";

    controller->setReplyInstruction(QStringLiteral("typed before"));
    controller->finishReplyInstruction(QStringLiteral("  \n\t"));
    EXPECT_EQ(controller->reply(), ReplyState::idle());
    EXPECT_EQ(controller->replyInstruction(), QStringLiteral("typed before"));

    controller->toggleReplyVoice();
    script.hold = true;
    controller->finishReplyInstruction(QStringLiteral(" say I'll call at six "));
    EXPECT_EQ(controller->reply(), ReplyState::writing());
    EXPECT_EQ(controller->replyInstruction(), QStringLiteral(" say I'll call at six "));
    script.answer(script.calls.size() - 1, QStringLiteral("I'll call at six."));
    ASSERT_TRUE(settle([&] { return controller->reply().kind == ReplyState::done({}).kind; }));
    EXPECT_TRUE(script.calls.back()->prompt.contains(QStringLiteral("say I'll call at six")));
    EXPECT_TRUE(script.calls.back()->prompt.contains(QStringLiteral("Hello there.")));
}

// The reply dictation is for the chat the notes came from; what it hears shows as it comes, and
// Send while listening ends the listening, the transcript then writing the reply.
TEST_F(VoiceMessageControllerTest, ASpokenReplyShowsItsWordsAndSendEndsIt)
{
    open({ save({}) });
    controller->toggleReplyVoice();
    ASSERT_EQ(voice.targets.size(), 1u);
    EXPECT_EQ(voice.targets.front(), std::optional(target)) << "the session is the chat's";

    controller->hearReply(QStringLiteral("say I'll"));
    EXPECT_EQ(controller->reply(), ReplyState::listening(QStringLiteral("say I'll")));
    controller->writeReply(false);
    EXPECT_EQ(voice.stops, 1);
    EXPECT_EQ(controller->reply().kind, ReplyState::listening().kind) << "until the transcript";
    EXPECT_TRUE(script.calls.empty());

    script.hold = true;
    controller->finishReplyInstruction(QStringLiteral("say I'll be late"));
    EXPECT_EQ(controller->reply(), ReplyState::writing());
    EXPECT_EQ(controller->replyInstruction(), QStringLiteral("say I'll be late"));
    ASSERT_EQ(script.calls.size(), 1u);
    // Words of a dictation heard after the listening ended change nothing.
    controller->hearReply(QStringLiteral("stray"));
    EXPECT_EQ(controller->reply(), ReplyState::writing());
}

TEST_F(VoiceMessageControllerTest, AListeningReplyLetsGoSoonAfterTheDictationIdles)
{
    open({ save({}) });
    controller->toggleReplyVoice();
    controller->dictationStateChanged(DictationState::Kind::recording);
    controller->dictationStateChanged(DictationState::Kind::idle);
    clock.advance(std::chrono::milliseconds(599));
    EXPECT_EQ(controller->reply(), ReplyState::listening());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(controller->reply(), ReplyState::idle());

    // A transcript within the moment wins.
    controller->toggleReplyVoice();
    controller->dictationStateChanged(DictationState::Kind::idle);
    script.hold = true;
    controller->finishReplyInstruction(QStringLiteral("yes"));
    clock.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(controller->reply(), ReplyState::writing());
}

TEST_F(VoiceMessageControllerTest, AnInstructionWithNothingToAnswerDoesNotStayListening)
{
    open({ save({ 20, QStringLiteral("en-US"), QString() }) });
    controller->toggleReplyVoice();
    controller->finishReplyInstruction(QStringLiteral("tell them yes"));
    EXPECT_EQ(controller->reply(), ReplyState::idle());
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(VoiceMessageControllerTest, RepliesAreStoredInEveryMessageAndRewritesReplaceThem)
{
    const QUuid a = save({});
    const QUuid b = save({});
    open({ a, b });
    script.calls.clear();
    script.answers = { QStringLiteral("Reply: See you at six."), QStringLiteral("See you at 6."),
        QStringLiteral("See you at 6."), QStringLiteral("Different.") };
    controller->setReplyInstruction(QStringLiteral("six"));

    const auto write = [&](bool rewrite) {
        controller->writeReply(rewrite);
        EXPECT_TRUE(settle([&] { return controller->reply().kind == ReplyState::done({}).kind; }));
    };
    write(false);
    EXPECT_EQ(controller->reply(), ReplyState::done(QStringLiteral("See you at six.")));
    const auto texts = [&](const QUuid& id) {
        QStringList out;
        for (const auto& reply : stored(id).replies.value_or(std::vector<Meeting::SavedReply> {}))
            out.append(reply.text);
        return out;
    };
    EXPECT_EQ(texts(a), QStringList { QStringLiteral("See you at six.") });
    EXPECT_EQ(texts(b), texts(a));
    const Meeting::SavedReply first = stored(a).replies->front();
    EXPECT_EQ(first.instruction, QStringLiteral("six"));
    EXPECT_EQ(first.language, QStringLiteral("en-US"));
    EXPECT_EQ(controller->lastSavedReply(), first.date);

    clock.advance(std::chrono::seconds(5));
    write(true);
    EXPECT_EQ(texts(a), QStringList { QStringLiteral("See you at 6.") }) << "replaced";
    clock.advance(std::chrono::seconds(5));
    write(false);
    EXPECT_EQ(texts(a), QStringList { QStringLiteral("See you at 6.") }) << "same text, one entry";
    clock.advance(std::chrono::seconds(5));
    write(false);
    EXPECT_EQ(
        texts(b), (QStringList { QStringLiteral("See you at 6."), QStringLiteral("Different.") }));
}

TEST_F(VoiceMessageControllerTest, ASecondWriteWhileOneRunsIsRefused)
{
    open({ save({}) });
    script.hold = true;
    controller->writeReply(false);
    controller->writeReply(true);
    controller->setReplyLanguage(QStringLiteral("de-DE"));
    EXPECT_EQ(script.calls.size(), 1u);
    script.answer(0, QStringLiteral("Okay."));
    ASSERT_TRUE(settle([&] { return controller->reply().kind == ReplyState::done({}).kind; }));

    controller->setReplyLanguage(QStringLiteral("fr-FR"));
    EXPECT_EQ(controller->reply(), ReplyState::writing()) << "a done reply is written again";
    ASSERT_EQ(script.calls.size(), 2u);
    EXPECT_TRUE(script.calls[1]->prompt.contains(QStringLiteral("French")));
}

TEST_F(VoiceMessageControllerTest, ReplyLanguageComesFromTheMessagesOrTheUser)
{
    languages->preferredList = { QStringLiteral("de_DE.UTF-8") };
    struct Case
    {
        std::vector<std::optional<QString>> spoken;
        QString language;
    };
    const std::vector<Case> cases {
        { { QStringLiteral("fa") }, QStringLiteral("fa-IR") },
        { { std::nullopt, QStringLiteral("es-ES") },
            VoiceMessageController::supportedTag(QStringLiteral("es")) },
        { { QStringLiteral("xx-YY") }, QStringLiteral("xx-YY") },
        { { std::nullopt }, QStringLiteral("de-DE") },
    };
    for (const Case& c : cases) {
        QList<QUuid> ids;
        for (const auto& spoken : c.spoken)
            ids.append(save({ 5, spoken }));
        panel.visible = false;
        controller->show(ids, std::nullopt);
        EXPECT_EQ(controller->resolvedReplyLanguage(), c.language);
    }
    EXPECT_EQ(VoiceMessageController::supportedTag(QStringLiteral("es-ES")),
        VoiceMessageController::supportedTag(QStringLiteral("es")));
    EXPECT_EQ(LanguageTags::baseCode(VoiceMessageController::supportedTag(QStringLiteral("es"))),
        QStringLiteral("es"));

    controller->setReplyLanguage(QStringLiteral("ja-JP"));
    EXPECT_EQ(controller->resolvedReplyLanguage(), QStringLiteral("ja-JP"));
    EXPECT_EQ(controller->reply(), ReplyState::idle()) << "an idle reply only changes language";
    controller->setReplyLanguage(std::nullopt);
    EXPECT_EQ(controller->resolvedReplyLanguage(), QStringLiteral("de-DE"));
}

// --- Paste

TEST_F(VoiceMessageControllerTest, PasteOutcomes)
{
    struct Case
    {
        const char* name;
        bool running;
        bool front;
        int frontAfter;
        InsertionOutcome outcome;
        QString notice;
        bool pasted;
        bool copied;
        bool panelBack;
    };
    const QString pasted = QStringLiteral("Pasted into Telegram");
    const QString press = QStringLiteral("Copied — press Ctrl+V to paste");
    const QString copied = QStringLiteral("Copied");
    const std::vector<Case> cases {
        { "in front", true, true, -1, InsertionOutcome::inserted, pasted, true, false, false },
        { "comes to front", true, false, 3, InsertionOutcome::inserted, pasted, true, false,
            false },
        { "never in front", true, false, -1, InsertionOutcome::inserted, copied, false, true,
            true },
        { "focus moved", true, true, -1, InsertionOutcome::frontmostChanged, press, true, false,
            false },
        { "clipboard", true, true, -1, InsertionOutcome::fellBackToClipboard, press, true, false,
            false },
        { "password", true, true, -1, InsertionOutcome::blockedSecureField, copied, true, true,
            false },
        // Never hidden: the panel stays.
        { "quit", false, false, -1, InsertionOutcome::inserted, copied, false, true, true },
    };
    for (const Case& c : cases) {
        *desktop = RecordingDesktop {};
        desktop->running = c.running;
        desktop->front = c.front;
        desktop->frontAfterChecks = c.frontAfter;
        desktop->outcome = c.outcome;
        panel = RecordingPanel {};
        panel.visible = true;
        notices.clear();
        controller->show({ save({}) }, target);
        controller->paste(QStringLiteral("See you."));
        ASSERT_TRUE(settle([&] { return !notices.isEmpty(); })) << c.name;
        EXPECT_EQ(notices, QStringList { c.notice }) << c.name;
        EXPECT_EQ(desktop->inserted,
            c.pasted ? QStringList { QStringLiteral("See you.") } : QStringList {})
            << c.name << ": the text as written, no Return";
        EXPECT_EQ(
            desktop->copied, c.copied ? QStringList { QStringLiteral("See you.") } : QStringList {})
            << c.name;
        EXPECT_EQ(panel.visible, c.panelBack) << c.name;
        EXPECT_EQ(desktop->activated, !c.front && c.running) << c.name;
        if (c.pasted) {
            ASSERT_EQ(desktop->contexts.size(), 1u);
            EXPECT_EQ(desktop->contexts[0].targetPID, 4242);
            EXPECT_EQ(
                desktop->contexts[0].targetAppBundleID, QStringLiteral("org.telegram.desktop"));
        }
    }
}

TEST_F(VoiceMessageControllerTest, PasteWaitsForTheTargetAtMost25LooksThen150Ms)
{
    desktop->frontAfterChecks = -1;
    open({ save({}) });
    const qint64 start = clock.monotonicMs();
    controller->paste(QStringLiteral("x"));
    ASSERT_TRUE(settle([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(clock.monotonicMs() - start, 25 * 20 + 150);
    EXPECT_EQ(desktop->frontChecks, 26) << "25 looks, then one before pasting";

    *desktop = RecordingDesktop {};
    desktop->front = true;
    notices.clear();
    const qint64 again = clock.monotonicMs();
    controller->paste(QStringLiteral("y"));
    controller->paste(QStringLiteral("z"));
    ASSERT_TRUE(settle([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(clock.monotonicMs() - again, 150) << "already in front: only the pause";
    EXPECT_EQ(desktop->inserted, QStringList { QStringLiteral("y") }) << "one delivery at a time";
}

TEST_F(VoiceMessageControllerTest, WithoutATargetTheReplyIsCopied)
{
    controller->show({ save({}) }, std::nullopt);
    EXPECT_FALSE(controller->replyTargetName().has_value());
    controller->paste(QStringLiteral("Text"));
    EXPECT_EQ(desktop->copied, QStringList { QStringLiteral("Text") });
    EXPECT_EQ(notices, QStringList { QStringLiteral("Copied") });

    controller->show({ save({}) }, target);
    EXPECT_EQ(controller->replyTargetName(), QStringLiteral("Telegram"));
    EXPECT_EQ(controller->replyTargetIcon(), QStringLiteral("org.telegram.desktop"));
    desktop->running = false;
    EXPECT_FALSE(controller->replyTargetName().has_value()) << "quit";
    EXPECT_FALSE(controller->replyTargetIcon().has_value());
}

// --- Playback

TEST_F(VoiceMessageControllerTest, PlayTogglesAndSwitchesMessages)
{
    const QUuid a = save({});
    const QUuid b = save({});
    keepAudio(a);
    keepAudio(b);
    open({ a, b });
    controller->play(a);
    EXPECT_EQ(controller->playing(), a);
    controller->play(b);
    EXPECT_EQ(controller->playing(), b);
    ASSERT_EQ(player->played.size(), 2u);
    EXPECT_EQ(player->played[1], QStringList { store.audioURL(b) });
    controller->play(b);
    EXPECT_FALSE(controller->playing().has_value());
    EXPECT_FALSE(player->playing);

    controller->play(a);
    player->finish();
    EXPECT_FALSE(controller->playing().has_value()) << "the end of the last file";
}

TEST_F(VoiceMessageControllerTest, PlayPrefersTheKeptFileOverPieces)
{
    const QUuid id = save({});
    store.saveCuts({ 16000, 32000, 48000 }, id);
    for (qint64 piece : { 0, 2 }) {
        QFile file(store.pieceAudioURL(id, piece));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    open({ id });
    controller->play(id);
    ASSERT_EQ(player->played.size(), 1u);
    EXPECT_EQ(player->played[0],
        (QStringList { store.pieceAudioURL(id, 0), store.pieceAudioURL(id, 2) }));

    keepAudio(id);
    controller->play(id);
    controller->play(id);
    EXPECT_EQ(player->played.back(), QStringList { store.audioURL(id) });

    const QUuid gone = save({});
    controller->play(gone);
    EXPECT_EQ(notices, QStringList { QStringLiteral("The audio isn't on this computer any more") });
}

TEST_F(VoiceMessageControllerTest, NothingPlaysWhileAMeetingRecordsOrADictationStarts)
{
    RecordingMeetings meetings;
    VoiceMessageController::Services services;
    services.store = store;
    services.notesClients = clients;
    services.languages = languages;
    services.player = player;
    services.desktop = desktop;
    services.meetings = &meetings;
    services.clock = &clock;
    VoiceMessageController withMeetings(std::move(services));
    QStringList said;
    QObject::connect(&withMeetings, &VoiceMessageController::noticeRequested,
        [&](const QString& text) { said.append(text); });
    const QUuid id = save({});
    keepAudio(id);
    withMeetings.show({ id }, std::nullopt);

    meetings.m_phase.meeting = QUuid::createUuid();
    withMeetings.play(id);
    EXPECT_FALSE(withMeetings.playing().has_value());
    EXPECT_EQ(said, QStringList { VoiceMessageController::recordingText });

    meetings.m_phase = {};
    withMeetings.play(id);
    withMeetings.dictationStateChanged(DictationState::Kind::warming);
    EXPECT_TRUE(withMeetings.playing().has_value()) << "not watching yet";
    withMeetings.watchDictation();
    withMeetings.dictationStateChanged(DictationState::Kind::recording);
    EXPECT_TRUE(withMeetings.playing().has_value());
    withMeetings.dictationStateChanged(DictationState::Kind::warming);
    EXPECT_FALSE(withMeetings.playing().has_value());
}

TEST_F(VoiceMessageControllerTest, CloseStopsPlaybackAndAListeningReply)
{
    const QUuid id = save({});
    keepAudio(id);
    open({ id });
    controller->play(id);
    controller->toggleReplyVoice();
    controller->play(id);
    controller->close();
    EXPECT_FALSE(controller->playing().has_value());
    EXPECT_EQ(voice.stops, 1);
    EXPECT_FALSE(panel.visible);
    EXPECT_EQ(controller->ids(), QList<QUuid> { id }) << "the state stays";

    QStringList asked;
    QObject::connect(controller.get(), &VoiceMessageController::transcribeRequested,
        [&](const QString& item) { asked.append(item); });
    controller->openInTranscribe(id.toString());
    controller->openInTranscribe(QString());
    EXPECT_EQ(asked, (QStringList { id.toString(QUuid::WithoutBraces).toUpper(), QString() }));
}

} // namespace
} // namespace lumavert::test
