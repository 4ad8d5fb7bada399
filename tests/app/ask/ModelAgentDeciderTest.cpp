#include "app/ask/ModelAgentDecider.h"

#include "core/agent/AgentPrompt.h"
#include "core/history/SendLedger.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>

namespace lumavert {
namespace {

using D = AgentDecision;

// Answers from a script, remembering every prompt and the model it was made as.
class ScriptedModel final : public TextModel
{
public:
    std::deque<Result> answers;
    QStringList prompts;

    QCoro::Task<Result> generate(QString prompt, Call call) override
    {
        prompts.append(prompt);
        SendLedger::note(call.send, QStringLiteral("gemini.test"), QStringLiteral("decide"));
        Result next = tl::make_unexpected(WritingToolsError(WritingToolsError::Case::unavailable));
        if (!answers.empty()) {
            next = answers.front();
            answers.pop_front();
        }
        co_return next;
    }
    QCoro::Task<Result> generate(QString prompt, std::vector<ModelImage>, Call call) override
    {
        auto task = generate(std::move(prompt), std::move(call));
        co_return co_await std::move(task);
    }
};

std::optional<AgentDecision> decide(ModelAgentDecider& decider, const QString& question,
    std::optional<QString> conversation, std::optional<QString> screen, SendScope send = {})
{
    std::optional<std::optional<AgentDecision>> out;
    [](ModelAgentDecider& d, QString q, std::optional<QString> c, std::optional<QString> s,
        SendScope scope, std::optional<std::optional<AgentDecision>>& result) -> QCoro::Task<> {
        auto task = d.decide(q, c, s, scope, {});
        result = co_await std::move(task);
    }(decider, question, conversation, screen, send, out);
    test::spinUntil([&] { return out.has_value(); });
    return out.value_or(std::nullopt);
}

TEST(ModelAgentDecider, ReadsTheReplyIntoADecisionOrNothing)
{
    FakeClock clock;
    auto model = std::make_shared<ScriptedModel>();
    QStringList made;
    ModelAgentDecider decider(
        [&](const QString& name, const std::optional<QString>& thinking) {
            made << name + (thinking ? *thinking : QString());
            return model;
        },
        QStringLiteral("Ada Lovelace"), clock);
    const QString screen = QStringLiteral("Invoice 42, due Friday");
    struct Case
    {
        const char* name;
        TextModel::Result reply;
        std::optional<QString> screen;
        std::optional<AgentDecision> expected;
    };
    const Case cases[] = {
        { "tagged", QStringLiteral("<answer from=\"web\"/>"), screen, D::answerWeb(true) },
        { "plain text answers from the screen", QStringLiteral("It's due Friday."), screen,
            D::answerHere(QStringLiteral("It's due Friday.")) },
        // With nothing on screen to stand on, a screen answer searches the user's own notes.
        { "plain text with nothing to stand on", QStringLiteral("It's due Friday."), std::nullopt,
            D::answerMine(LocalAsk::Plan {}) },
        { "empty reply", QStringLiteral("  "), screen, std::nullopt },
        { "failed request",
            tl::make_unexpected(WritingToolsError(WritingToolsError::Case::offline)), screen,
            std::nullopt },
    };
    for (const Case& c : cases) {
        model->answers.push_back(c.reply);
        EXPECT_EQ(
            decide(decider, QStringLiteral("When is it due?"), std::nullopt, c.screen), c.expected)
            << c.name;
    }
    EXPECT_EQ(made.size(), 5);
    EXPECT_EQ(made.front(), AgentPrompt::defaultModel);
    // The question and the screen go in the agent's prompt, the screen as data.
    EXPECT_TRUE(model->prompts.front().contains(QStringLiteral("When is it due?")));
    EXPECT_TRUE(model->prompts.front().contains(screen));
    EXPECT_TRUE(model->prompts.front().contains(QStringLiteral("Ada Lovelace")));
}

TEST(ModelAgentDecider, WithoutAModelNothingIsDecidedOrSent)
{
    ModelAgentDecider decider(
        [](const QString&, const std::optional<QString>&) { return nullptr; }, std::nullopt);
    auto ledger = std::make_shared<SendLedger>();
    EXPECT_EQ(decide(decider, QStringLiteral("q"), std::nullopt, std::nullopt, SendScope(ledger)),
        std::nullopt);
    EXPECT_TRUE(ledger->snapshot().empty());
}

} // namespace
} // namespace lumavert
