#include "tests/scenario/DictationScenario.h"

#include "base/WritingMode.h"

namespace lumavert::test {
namespace {

using namespace std::chrono_literals;

QCoro::Task<FinishResult> answerAfter(
    Clock* clock, std::chrono::milliseconds delay, FinishResult answer)
{
    if (delay.count() > 0) {
        auto sleeping = clock->sleep(delay);
        co_await sleeping;
    }
    co_return answer;
}

class FinishingDeadline : public DictationScenario
{
protected:
    struct Call
    {
        QString text;
        FinishingPlan plan;
        DictationContext context;
        std::optional<SendContext> sending;
        bool ledgerBound = false;
    };

    // A finisher that gives `answer` after `delay` on the test clock.
    void finishWith(FinishResult answer, std::chrono::milliseconds delay = 0ms)
    {
        finish = [this, answer, delay](
                     QString text, FinishingPlan plan, DictationContext context, SendScope scope) {
            calls.push_back({ text, plan, context, scope.context, scope.isBound() });
            labelsSeen.push_back(coordinator->finishingLabel());
            return answerAfter(&clock, delay, answer);
        };
    }

    void speak(const QString& cleaned)
    {
        transcription->script.push_back(
            FakeTranscriptionService::success(cleaned.toLower(), cleaned));
    }

    void SetUp() override
    {
        DictationScenario::SetUp();
        // Enough speech for every text these tests dictate.
        nextStop = speechTake(30.0);
    }

    std::vector<Call> calls;
    std::vector<std::optional<QString>> labelsSeen;
};

const QString spokenEnglish
    = QStringLiteral("See you tomorrow at the station, I will bring the maps.");

TEST_F(FinishingDeadline, OutcomesOfATranslationAndOfAPolish)
{
    struct Case
    {
        const char* name;
        bool translate;
        FinishResult answer;
        std::chrono::milliseconds delay;
        QString typed;
        std::optional<QString> finishing;
        std::optional<QString> translation;
        std::optional<QString> note;
        std::optional<QString> lastFinish;
    };
    const QString finished = QStringLiteral("До завтра на вокзале, я принесу карты.");
    const std::vector<Case> cases = {
        { "translation accepted", true, FinishResult::finished(finished), 500ms, finished,
            QStringLiteral("translate"), QStringLiteral("done"), std::nullopt,
            QStringLiteral("translate") },
        { "translation too late", true, FinishResult::finished(finished), 30s, spokenEnglish,
            QStringLiteral("timeout"), QStringLiteral("timeout"),
            QStringLiteral("Inserted as you said it — translation took too long"), std::nullopt },
        { "translation rejected", true, FinishResult::failed(QStringLiteral("rejected")), 0ms,
            spokenEnglish, QStringLiteral("failed"), QStringLiteral("failed"),
            QStringLiteral("Inserted as you said it — couldn't translate"), std::nullopt },
        { "polish accepted", false, FinishResult::finished(QStringLiteral("Polished.")), 0ms,
            QStringLiteral("Polished."), QStringLiteral("polish"), std::nullopt, std::nullopt,
            QStringLiteral("polish") },
        { "polish too late", false, FinishResult::finished(QStringLiteral("Polished.")), 30s,
            spokenEnglish, QStringLiteral("timeout"), std::nullopt, std::nullopt, std::nullopt },
        { "polish rejected", false, FinishResult::failed(QStringLiteral("rejected")), 0ms,
            spokenEnglish, QStringLiteral("failed"), std::nullopt, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        inserter->calls.clear();
        context = DictationContext {};
        if (c.translate)
            context.outputLanguage = QStringLiteral("ru");
        else
            context.writingMode = WritingMode::polished;
        finishWith(c.answer, c.delay);
        speak(spokenEnglish);
        make();
        const QString folder = press();
        release();
        advance(20s);
        advance(20s);

        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, spokenEnglish);
        EXPECT_TRUE(calls[0].ledgerBound);
        ASSERT_TRUE(calls[0].sending.has_value());
        EXPECT_EQ(calls[0].sending->purpose, c.translate ? u"translate" : u"polish");
        EXPECT_EQ(calls[0].sending->textWords, 11);
        ASSERT_EQ(inserter->calls.size(), 1u);
        EXPECT_EQ(inserter->calls[0].text, c.typed);
        EXPECT_FALSE(coordinator->finishingLabel().has_value());
        EXPECT_EQ(landing().note, c.note);
        EXPECT_EQ(landing().finish, c.lastFinish);
        EXPECT_EQ(landing().translatedTo.has_value(), c.lastFinish && c.translate);
        EXPECT_EQ(landing().spoken, c.lastFinish ? std::optional(spokenEnglish) : std::nullopt);

        const auto meta = record(folder);
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->status, SessionMeta::Status::inserted);
        EXPECT_EQ(meta->finishing, c.finishing);
        EXPECT_EQ(meta->translation, c.translation);
        EXPECT_EQ(meta->spokenTranscript, std::optional(spokenEnglish));
        EXPECT_EQ(
            meta->translatedTo, c.translate ? std::optional(QStringLiteral("ru")) : std::nullopt);
        EXPECT_EQ(meta->cleanedTranscript, std::optional(c.typed));
        EXPECT_EQ(meta->modelID,
            c.lastFinish ? std::optional(QStringLiteral("fake-model+finish:") + *c.lastFinish)
                         : std::optional(QStringLiteral("fake-model")));
        coordinator.reset();
    }
}

TEST_F(FinishingDeadline, TheLabelShowsOnlyWhileTheRequestRuns)
{
    context.outputLanguage = QStringLiteral("ru");
    finishWith(FinishResult::finished(QStringLiteral("Привет.")), 1s);
    speak(QStringLiteral("Hello there, my friend."));
    make();
    press();
    release();
    ASSERT_EQ(labelsSeen.size(), 1u);
    EXPECT_EQ(labelsSeen[0], std::optional(QStringLiteral("Writing in Russian…")));
    EXPECT_EQ(coordinator->finishingLabel(), labelsSeen[0]);
    advance(1s);
    EXPECT_FALSE(coordinator->finishingLabel().has_value());
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Привет."));
}

TEST_F(FinishingDeadline, CancelDuringTheRequestClearsTheLabelAndTypesNothing)
{
    context.outputLanguage = QStringLiteral("ru");
    finishWith(FinishResult::finished(QStringLiteral("Привет.")), 1s);
    speak(QStringLiteral("Hello there, my friend."));
    make();
    press();
    release();
    ASSERT_TRUE(coordinator->finishingLabel().has_value());
    coordinator->handle(HotkeyIntent::cancel);
    advance(2s);
    EXPECT_FALSE(coordinator->finishingLabel().has_value());
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(coordinator->state(), DictationState::cancelled());
}

TEST_F(FinishingDeadline, WithoutAPlanNothingIsAskedAndAnOutputLanguageIsKept)
{
    struct Case
    {
        const char* name;
        std::optional<QString> outputLanguage;
        std::optional<QString> translation;
    };
    const std::vector<Case> cases = {
        // Too few words to tell a Latin-script language apart: taken as already in it.
        { "already in the output language", QStringLiteral("de"), QStringLiteral("kept") },
        { "no output language", std::nullopt, std::nullopt },
    };
    const QString shortText = QStringLiteral("See you soon.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        labelsSeen.clear();
        inserter->calls.clear();
        context = DictationContext {};
        context.outputLanguage = c.outputLanguage;
        finishWith(FinishResult::finished(QStringLiteral("never")));
        speak(shortText);
        make();
        int labelChanges = 0;
        QObject::connect(coordinator.get(), &DictationCoordinator::finishingLabelChanged,
            [&labelChanges] { ++labelChanges; });
        const QString folder = press();
        release();
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(labelChanges, 0);
        ASSERT_EQ(inserter->calls.size(), 1u);
        EXPECT_EQ(inserter->calls[0].text, shortText);
        const auto meta = record(folder);
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->translation, c.translation);
        EXPECT_FALSE(meta->finishing.has_value());
        coordinator.reset();
    }
}

TEST_F(FinishingDeadline, TheDeadlineGrowsWithTheTextAndStopsAtTwentySeconds)
{
    struct Case
    {
        int characters;
        std::chrono::milliseconds deadline;
    };
    // The application's rule: characters / 150 + 4 seconds, at most 20.
    for (const Case& c : { Case { 300, 6000ms }, Case { 3000, 20000ms } }) {
        SCOPED_TRACE(c.characters);
        calls.clear();
        inserter->calls.clear();
        context = DictationContext {};
        context.outputLanguage = QStringLiteral("ru");
        finishWith(FinishResult::finished(QStringLiteral("Готово.")), 60s);
        // Words that never repeat, so the transcript reads as plausible speech.
        const QStringList syllables = { QStringLiteral("ba"), QStringLiteral("ko"),
            QStringLiteral("mi"), QStringLiteral("tu"), QStringLiteral("ne"), QStringLiteral("ra"),
            QStringLiteral("so"), QStringLiteral("li"), QStringLiteral("de"), QStringLiteral("gu"),
            QStringLiteral("fa") };
        QString text;
        for (int i = 0; text.size() < c.characters; ++i)
            text += syllables[i % 11] + syllables[(i / 11) % 11] + syllables[(i / 121) % 11]
                + QLatin1Char(' ');
        text.truncate(c.characters);
        nextStop = speechTake(c.characters / 4.0);
        speak(text);
        make();
        press();
        release();
        ASSERT_EQ(calls.size(), 1u);
        advance(c.deadline - 1ms);
        EXPECT_TRUE(inserter->calls.empty());
        advance(1ms);
        ASSERT_EQ(inserter->calls.size(), 1u);
        EXPECT_EQ(inserter->calls[0].text, text);
        coordinator.reset();
        advance(60s);
    }
}

QCoro::Task<QStringList> hintsAfter(
    Clock* clock, std::chrono::milliseconds delay, QStringList hints)
{
    auto sleeping = clock->sleep(delay);
    co_await sleeping;
    co_return hints;
}

TEST_F(FinishingDeadline, HintsAreAwaitedForAFifthOfASecondAtMost)
{
    struct Case
    {
        const char* name;
        std::chrono::milliseconds delay;
        QStringList sent;
    };
    const QStringList hints = { QStringLiteral("Ingrid"), QStringLiteral("Kubernetes") };
    const std::vector<Case> cases = {
        { "in time", 150ms, hints },
        // The upload waits for them first, as long again.
        { "too slow", 500ms, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        context.outputLanguage = QStringLiteral("ru");
        workspaceHints = [this, delay = c.delay, hints](const DictationContext&) {
            return std::optional(SharedTask<QStringList>(hintsAfter(&clock, delay, hints)));
        };
        finishWith(FinishResult::finished(QStringLiteral("Привет.")));
        speak(QStringLiteral("Hello there, my friend."));
        make();
        press();
        release();
        for (int step = 0; step < 5; ++step)
            advance(100ms);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].context.hints, c.sent);
        EXPECT_EQ(calls[0].sending->windowNames, int(c.sent.size()));
        coordinator.reset();
        advance(1s);
    }
}

TEST_F(FinishingDeadline, ASuccessLeavesAnEmptyPublishedTranscriptAlone)
{
    context.outputLanguage = QStringLiteral("ru");
    finishWith(FinishResult::finished(QStringLiteral("Привет.")));
    speak(QStringLiteral("Hello there, my friend."));
    make();
    press();
    release();
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Привет."));
    EXPECT_TRUE(coordinator->correctedTranscript().isEmpty());
    EXPECT_TRUE(coordinator->partialTranscript().isEmpty());
}

} // namespace
} // namespace lumavert::test
