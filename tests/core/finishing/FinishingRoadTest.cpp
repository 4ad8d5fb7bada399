// The finishing and chat-language closures the application hands to the dictation core, written
// here as test lambdas over the real text model and a fake Gemini server.
#include "base/ReplacementEngine.h"
#include "core/finishing/ChatLanguage.h"
#include "core/finishing/FinishResult.h"
#include "core/finishing/FinishedTextAcceptance.h"
#include "core/finishing/FinishingPrompts.h"
#include "core/foundation/SettingsStore.h"
#include "core/writing/GeminiTextModel.h"
#include "core/writing/WritingToolsEngine.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace lumavert;
using namespace lumavert::test;
using Answer = FakeGeminiServer::Answer;

namespace {

const QByteArray kGenerate = "/v1beta/models/gemini-3.5-flash-lite:generateContent";

QString textOf(const QJsonObject& holder)
{
    return holder.value("parts").toArray().at(0).toObject().value("text").toString();
}

class FinishingRoadTest : public GeminiFixture
{
protected:
    FinishingRoadTest()
        : shared(client.release())
        , model(std::make_shared<GeminiTextModel>(shared, server.endpoint(),
              WritingToolsEngine::defaultModel, std::nullopt, [] { return true; }))
    {
    }

    std::shared_ptr<GeminiClient> shared;
    std::shared_ptr<GeminiTextModel> model;
    QList<ReplacementEngine::Rule> rules { { QStringLiteral("loom a vert"),
        QStringLiteral("Lumavert") } };
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

    // Held for the whole test, so the coroutine never outlives its captures.
    const std::function<QCoro::Task<FinishResult>(QString, FinishingPlan)> finish
        = [this](QString text, FinishingPlan plan) -> QCoro::Task<FinishResult> {
        const QString prompt = Finishing::prompt(text, plan, {}, {}, {});
        const QString system = Finishing::systemInstruction(plan);
        auto task = model->generate(prompt, system, {});
        const TextModel::Result reply = co_await std::move(task);
        if (!reply)
            co_return FinishResult::failed(reply.error().message());
        if (const auto finished = Finishing::accept(*reply, text, plan))
            co_return FinishResult::finished(ReplacementEngine::apply(rules, *finished));
        if (plan.organize && !plan.translateTo)
            SettingsStore().recordOrganizeTrip(now);
        co_return FinishResult::failed(QStringLiteral("rejected"));
    };
};

FinishingPlan organizeInAiChat()
{
    FinishingPlan plan;
    plan.organize = true;
    plan.aiChat = true;
    plan.promptApp = true;
    return plan;
}

} // namespace

TEST_F(FinishingRoadTest, AcceptedReplyIsFinishedWithTheDictionaryRules)
{
    const QString spoken
        = QStringLiteral("ask loom a vert to run the tests first lint second test");
    server.enqueue(kGenerate,
        Answer::json(200,
            generateAnswer("<out>Ask loom a vert to run the tests:\n1. Lint.\n2. Test.</out>")));
    const FinishResult result = Running(finish(spoken, organizeInAiChat())).result();
    EXPECT_EQ(result,
        FinishResult::finished(
            QStringLiteral("Ask Lumavert to run the tests:\n1. Lint.\n2. Test.")));

    const auto requests = server.requests(kGenerate);
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject body = requests[0].json();
    EXPECT_EQ(textOf(body.value("systemInstruction").toObject()),
        Finishing::systemInstruction(organizeInAiChat()));
    EXPECT_EQ(textOf(body.value("contents").toArray().at(0).toObject()),
        Finishing::prompt(spoken, organizeInAiChat(), {}, {}, {}));
}

TEST_F(FinishingRoadTest, AnsweredDictationIsRejectedAndCountsAsATrip)
{
    const qint64 tripsBefore = SettingsStore().recordOrganizeTrip(now);
    server.enqueue(kGenerate,
        Answer::json(200, generateAnswer("Sure! Here are the steps:\n1. Open the terminal.")));
    const FinishResult result
        = Running(finish(QStringLiteral("how do I run the tests"), organizeInAiChat())).result();
    EXPECT_EQ(result, FinishResult::failed("rejected"));
    EXPECT_EQ(SettingsStore().recordOrganizeTrip(now), tripsBefore + 2);
}

TEST_F(FinishingRoadTest, ModelErrorIsAFailureWithItsText)
{
    const qint64 tripsBefore = SettingsStore().recordOrganizeTrip(now);
    const LogCapture logs;
    server.enqueue(kGenerate, Answer::json(500, R"({"error":{"message":"overloaded"}})"));
    const FinishResult result
        = Running(finish(QStringLiteral("run the tests"), organizeInAiChat())).result();
    EXPECT_FALSE(result.isFinished());
    EXPECT_NE(result.text, "rejected");
    EXPECT_FALSE(result.text.isEmpty());
    EXPECT_EQ(SettingsStore().recordOrganizeTrip(now), tripsBefore + 1);
    // Neither the key nor the model's error text reaches a log line in the clear.
    EXPECT_FALSE(logs.all().contains(kTestKey));
    EXPECT_FALSE(logs.all().contains("overloaded")) << logs.all().toStdString();
}

TEST_F(FinishingRoadTest, ChatLanguageAsksTheModelForLatinLetters)
{
    const auto chatLanguage = [this](QString chat) -> QCoro::Task<ChatLanguage::Verdict> {
        const ChatLanguage::ReadingResult reading = ChatLanguage::read(chat);
        if (const auto* keep = std::get_if<ChatLanguage::Reading::Keep>(&reading))
            co_return ChatLanguage::Verdict(std::nullopt, keep->reason);
        if (const auto* language = std::get_if<ChatLanguage::Reading::Language>(&reading))
            co_return ChatLanguage::Verdict(language->tag, QStringLiteral("their letters"));
        const QStringList messages = std::get<ChatLanguage::Reading::Ask>(reading).messages;
        auto task = model->generate(ChatLanguage::modelPrompt(messages), std::nullopt, {});
        const TextModel::Result reply = co_await std::move(task);
        if (!reply)
            co_return ChatLanguage::Verdict(std::nullopt, QStringLiteral("model didn't answer"));
        const auto [tag, reason] = ChatLanguage::modelVerdict(*reply);
        co_return ChatLanguage::Verdict(tag, QStringLiteral("model: ") + reason, messages);
    };
    const QStringList mine { QStringLiteral("nos vemos mañana en la estación"),
        QStringLiteral("ya salgo de casa, llego en diez minutos") };
    const QString chat = QStringLiteral("[left] where are you now?\n[right] ") + mine[0]
        + QStringLiteral("\n[right] ") + mine[1];

    server.enqueue(kGenerate, Answer::json(200, generateAnswer("\"es\"")));
    EXPECT_EQ(
        Running(chatLanguage(chat)).result(), ChatLanguage::Verdict("es-ES", "model: clear", mine));
    EXPECT_EQ(
        textOf(
            server.requests(kGenerate).at(0).json().value("contents").toArray().at(0).toObject()),
        ChatLanguage::modelPrompt(mine));

    server.enqueue(kGenerate, Answer::json(200, generateAnswer("Spanish, I think")));
    EXPECT_EQ(Running(chatLanguage(chat)).result(),
        ChatLanguage::Verdict(std::nullopt, "model: unexpected answer", mine));

    server.enqueue(kGenerate, Answer::json(500, R"({"error":{"message":"overloaded"}})"));
    EXPECT_EQ(Running(chatLanguage(chat)).result(),
        ChatLanguage::Verdict(std::nullopt, "model didn't answer"));
}
