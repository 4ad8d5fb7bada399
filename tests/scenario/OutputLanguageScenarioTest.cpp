#include "tests/scenario/DictationScenario.h"

namespace lumavert::test {
namespace {

using namespace std::chrono_literals;

QCoro::Task<ChatLanguage::Verdict> verdictAfter(
    Clock* clock, std::chrono::milliseconds delay, ChatLanguage::Verdict verdict)
{
    if (delay.count() > 0) {
        auto sleeping = clock->sleep(delay);
        co_await sleeping;
    }
    co_return verdict;
}

QCoro::Task<FinishResult> finishedAs(QString text)
{
    co_return FinishResult::finished(text);
}

class OutputLanguageDecision : public DictationScenario
{
protected:
    void SetUp() override
    {
        DictationScenario::SetUp();
        nextStop = speechTake(30.0);
        finish = [this](QString, FinishingPlan plan, DictationContext context, SendScope) {
            plans.push_back(plan);
            contexts.push_back(context);
            return finishedAs(QStringLiteral("(translated)"));
        };
    }

    // The chat reading of every session answers `verdict` after `delay` from its start.
    void chatAnswers(ChatLanguage::Verdict verdict, std::chrono::milliseconds delay)
    {
        chatLanguage = [this, verdict, delay](const DictationContext&) {
            ++readings;
            return std::optional(
                SharedTask<ChatLanguage::Verdict>(verdictAfter(&clock, delay, verdict)));
        };
    }

    DictationCoordinator& makeMatching()
    {
        make();
        matchChatLanguage = true;
        return *coordinator;
    }

    void speak(const QString& cleaned)
    {
        transcription->script.push_back(FakeTranscriptionService::success(cleaned, cleaned));
    }

    std::vector<FinishingPlan> plans;
    std::vector<DictationContext> contexts;
    int readings = 0;
};

TEST_F(OutputLanguageDecision, ASpokenInstructionIsRemovedAndBecomesTheTarget)
{
    chatAnswers(ChatLanguage::Verdict(QStringLiteral("fr"), QStringLiteral("chat")), 0ms);
    speak(QStringLiteral("In German: see you tomorrow at the station with the maps."));
    makeMatching();
    press();
    release();
    const auto& record = landing().language;
    ASSERT_TRUE(record.contains(QStringLiteral("spoken")));
    const QString tag = record.value(QStringLiteral("spoken"));
    EXPECT_TRUE(tag.startsWith(QStringLiteral("de"))) << tag.toStdString();
    EXPECT_EQ(record.value(QStringLiteral("source")), QStringLiteral("spoken"));
    EXPECT_EQ(record.value(QStringLiteral("target")), tag);
    EXPECT_EQ(record.value(QStringLiteral("decision")), QStringLiteral("translate"));
    EXPECT_FALSE(record.contains(QStringLiteral("waitMs")));
    EXPECT_TRUE(record.contains(QStringLiteral("ms")));
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].translateTo, std::optional(tag));
    EXPECT_EQ(contexts[0].outputLanguage, std::optional(tag));
    EXPECT_FALSE(landing().spoken.value_or(QString()).contains(QStringLiteral("German")));
}

TEST_F(OutputLanguageDecision, ChatVerdictsAndTheirTimes)
{
    struct Case
    {
        const char* name;
        ChatLanguage::Verdict verdict;
        std::chrono::milliseconds delay;
        QString source;
        std::optional<QString> target;
        QStringList examples;
        bool timed;
    };
    const QStringList finglish
        = { QStringLiteral("salam"), QStringLiteral("chetori"), QStringLiteral("merci") };
    const std::vector<Case> cases = {
        { "finglish in time",
            ChatLanguage::Verdict(QStringLiteral("fa-Latn"), QStringLiteral("model"), finglish),
            100ms, QStringLiteral("chat"), QStringLiteral("fa-Latn"), finglish, true },
        { "another language keeps no examples",
            ChatLanguage::Verdict(QStringLiteral("ru"), QStringLiteral("script"), finglish), 0ms,
            QStringLiteral("chat"), QStringLiteral("ru"), {}, true },
        { "no tag", ChatLanguage::Verdict(std::nullopt, QStringLiteral("mixed")), 0ms,
            QStringLiteral("chat"), std::nullopt, {}, true },
        { "too slow", ChatLanguage::Verdict(QStringLiteral("ru"), QStringLiteral("script")), 400ms,
            QStringLiteral("chat, not back in time"), std::nullopt, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plans.clear();
        contexts.clear();
        inserter->calls.clear();
        chatAnswers(c.verdict, c.delay);
        speak(QStringLiteral("See you tomorrow at the station."));
        makeMatching();
        press();
        release();
        advance(c.delay < 300ms ? c.delay : 300ms);
        advance(200ms);

        const auto& record = landing().language;
        EXPECT_EQ(record.value(QStringLiteral("source")), c.source);
        EXPECT_EQ(record.contains(QStringLiteral("reason")), c.timed);
        EXPECT_EQ(record.value(QStringLiteral("reason")), c.timed ? c.verdict.reason : QString());
        EXPECT_EQ(record.contains(QStringLiteral("readMs")), c.timed);
        EXPECT_EQ(record.value(QStringLiteral("waitMs")),
            QString::number(c.timed ? c.delay.count() : 300));
        EXPECT_EQ(record.contains(QStringLiteral("target")), c.target.has_value());
        ASSERT_EQ(inserter->calls.size(), 1u);
        EXPECT_EQ(inserter->calls[0].context.outputLanguage, c.target);
        EXPECT_EQ(inserter->calls[0].context.languageExamples, c.examples);
        EXPECT_EQ(plans.size(), c.target ? 1u : 0u);
        coordinator.reset();
        advance(1s);
    }
}

TEST_F(OutputLanguageDecision, WithoutInstructionOrReadingOnlyTheTimeIsRecorded)
{
    speak(QStringLiteral("See you tomorrow."));
    makeMatching();
    press();
    release();
    EXPECT_EQ(landing().language.keys(), QStringList { QStringLiteral("ms") });
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_FALSE(inserter->calls[0].context.outputLanguage.has_value());
}

TEST_F(OutputLanguageDecision, MatchingOffNeitherReadsNorDecides)
{
    chatAnswers(ChatLanguage::Verdict(QStringLiteral("ru"), QStringLiteral("script")), 0ms);
    speak(QStringLiteral("See you tomorrow."));
    make();
    press();
    release();
    EXPECT_EQ(readings, 0);
    EXPECT_TRUE(landing().language.isEmpty());
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_FALSE(inserter->calls[0].context.outputLanguage.has_value());
}

TEST_F(OutputLanguageDecision, ALateDecisionOfAnEndedSessionLeavesTheNextOneAlone)
{
    // The first session's reading answers in time for its own wait, but only after the user
    // cancelled it and started again.
    chatAnswers(ChatLanguage::Verdict(QStringLiteral("ru"), QStringLiteral("script")), 250ms);
    speak(QStringLiteral("See you tomorrow."));
    makeMatching();
    press();
    release();
    advance(100ms);
    coordinator->handle(HotkeyIntent::cancel);
    ASSERT_EQ(coordinator->state(), DictationState::cancelled());
    chatAnswers(ChatLanguage::Verdict(std::nullopt, QStringLiteral("mixed")), 10s);
    press();
    ASSERT_TRUE(coordinator->session().has_value());
    const QUuid second = coordinator->session()->id;
    advance(200ms);
    ASSERT_TRUE(coordinator->session().has_value());
    EXPECT_EQ(coordinator->session()->id, second);
    EXPECT_FALSE(coordinator->session()->context.outputLanguage.has_value());
    EXPECT_TRUE(inserter->calls.empty());
    // Let the second reading end too, so nothing is left asleep on the clock.
    coordinator->handle(HotkeyIntent::cancel);
    advance(10s);
}

} // namespace
} // namespace lumavert::test
