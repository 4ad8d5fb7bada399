#include "core/writing/GeminiTextModel.h"
#include "core/history/SendLedger.h"
#include "core/writing/WritingToolsEngine.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>

using namespace lumavert;
using namespace lumavert::test;
using Answer = FakeGeminiServer::Answer;
using Case = WritingToolsError::Case;

namespace {

const QByteArray kGenerate = "/v1beta/models/gemini-3.5-flash-lite:generateContent";

class GeminiTextModelTest : public GeminiFixture
{
protected:
    GeminiTextModelTest()
        : shared(client.release())
    {
    }

    std::shared_ptr<GeminiTextModel> model(std::optional<QString> thinking = std::nullopt,
        const QString& name = WritingToolsEngine::defaultModel)
    {
        return std::make_shared<GeminiTextModel>(
            shared, server.endpoint(), name, thinking, [this] { return hasKey.load(); });
    }

    TextModel::Result generate(GeminiTextModel& m, const QString& prompt,
        std::optional<QString> system = {}, std::vector<ModelImage> images = {},
        TextModel::Call call = {})
    {
        return Running(m.generate(prompt, system, images, call)).result();
    }

    std::shared_ptr<GeminiClient> shared;
    std::atomic<bool> hasKey { true };
};

} // namespace

TEST_F(GeminiTextModelTest, SendsTheTextPartFirstThenImages)
{
    server.enqueue(kGenerate, Answer::json(200, generateAnswer("Answer")));
    auto m = model();
    const std::vector<ModelImage> images { { QByteArray("\x89PNG-one", 8), "image/png" },
        { QByteArray("jpeg"), "image/jpeg" } };
    EXPECT_EQ(generate(*m, "The prompt", QStringLiteral("Be brief."), images), "Answer");

    const auto requests = server.requests(kGenerate);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("x-goog-api-key"), kTestKey.toUtf8());
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    const QJsonObject expected {
        { "contents",
            QJsonArray { QJsonObject { { "role", "user" },
                { "parts",
                    QJsonArray {
                        QJsonObject { { "text", "The prompt" } },
                        QJsonObject { { "inline_data",
                            QJsonObject { { "mime_type", "image/png" },
                                { "data", QString::fromLatin1(images[0].data.toBase64()) } } } },
                        QJsonObject { { "inline_data",
                            QJsonObject {
                                { "mime_type", "image/jpeg" }, { "data", "anBlZw==" } } } },
                    } } } } },
        { "generationConfig",
            QJsonObject { { "temperature", 0 },
                { "thinkingConfig", QJsonObject { { "thinkingLevel", "low" } } } } },
        { "systemInstruction",
            QJsonObject { { "parts", QJsonArray { QJsonObject { { "text", "Be brief." } } } } } },
    };
    EXPECT_EQ(requests[0].json(), expected)
        << QJsonDocument(requests[0].json()).toJson().toStdString();
}

// Callers that hold only a `TextModel` hand the system instruction in with the call.
TEST_F(GeminiTextModelTest, TheCallsSystemInstructionIsSentThroughTheModelInterface)
{
    server.enqueue(kGenerate, Answer::json(200, generateAnswer("One")));
    server.enqueue(kGenerate, Answer::json(200, generateAnswer("Two")));
    auto m = model();
    TextModel& text = *m;
    TextModel::Call call;
    call.system = QStringLiteral("Be brief.");
    EXPECT_EQ(Running(text.generate(QStringLiteral("First"), call)).result(), "One");
    EXPECT_EQ(Running(text.generate(QStringLiteral("Second"), {}, call)).result(), "Two");

    const auto requests = server.requests(kGenerate);
    ASSERT_EQ(requests.size(), 2);
    const QJsonObject system { { "parts",
        QJsonArray { QJsonObject { { "text", "Be brief." } } } } };
    for (const auto& request : requests)
        EXPECT_EQ(request.json().value("systemInstruction").toObject(), system)
            << QJsonDocument(request.json()).toJson().toStdString();
}

TEST_F(GeminiTextModelTest, ThinkingConfigFollowsTheModel)
{
    EXPECT_EQ(GeminiTextModel::requestBody("p", "gemini-2.5-flash", {}, {}, QStringLiteral("high"))
                  .value("generationConfig")
                  .toObject()
                  .value("thinkingConfig")
                  .toObject(),
        (QJsonObject { { "thinkingBudget", 0 } }));
    const QJsonObject body = GeminiTextModel::requestBody("p", "gemini-3-pro", {}, {}, "high");
    EXPECT_EQ(body.value("generationConfig").toObject().value("thinkingConfig").toObject(),
        (QJsonObject { { "thinkingLevel", "high" } }));
    EXPECT_FALSE(body.contains("systemInstruction"));
}

TEST_F(GeminiTextModelTest, NoKeySendsAndRecordsNothing)
{
    hasKey = false;
    auto ledger = std::make_shared<SendLedger>();
    auto m = model();
    const auto result = generate(*m, "p", {}, {}, TextModel::Call(SendScope(ledger)));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), Case::noKey);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(ledger->snapshot().empty());
}

TEST_F(GeminiTextModelTest, RecordsTheSendInTheGivenScope)
{
    server.enqueue(kGenerate, Answer::json(200, generateAnswer("ok")));
    auto ledger = std::make_shared<SendLedger>();
    auto m = model();
    EXPECT_EQ(generate(*m, "p", {}, {}, TextModel::Call(SendScope(ledger))), "ok");
    const auto items = ledger->snapshot();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].host, "127.0.0.1");
    EXPECT_EQ(items[0].model, WritingToolsEngine::defaultModel);
}

struct FailureCase
{
    const char* name;
    Answer answer;
    std::optional<QString> text; // none: an error
    Case error = Case::unavailable;
};

class GeminiTextModelAnswers : public GeminiTextModelTest,
                               public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(GeminiTextModelAnswers, MapsEachAnswer)
{
    const FailureCase& c = GetParam();
    server.enqueue(kGenerate, c.answer);
    auto m = model();
    const auto result = generate(*m, "p");
    if (c.text) {
        ASSERT_TRUE(result.has_value()) << result.error().message().toStdString();
        EXPECT_EQ(*result, *c.text);
    } else {
        ASSERT_FALSE(result.has_value()) << result->toStdString();
        EXPECT_EQ(result.error().kind(), c.error) << result.error().message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(GeminiTextModel, GeminiTextModelAnswers,
    ::testing::Values(FailureCase { "stop", Answer::json(200, generateAnswer("Done")), "Done" },
        FailureCase { "emptyTextIsReturned", Answer::json(200, generateAnswer("")), "" },
        FailureCase { "maxTokens", Answer::json(200, generateAnswer("Half", "MAX_TOKENS")), {},
            Case::cutOff },
        FailureCase {
            "safetyFinish", Answer::json(200, generateAnswer("x", "SAFETY")), {}, Case::declined },
        FailureCase { "promptBlocked",
            Answer::json(200, R"({"promptFeedback":{"blockReason":"OTHER"}})"), {},
            Case::declined },
        FailureCase { "noCandidates", Answer::json(200, "{}"), {}, Case::unavailable },
        FailureCase { "rejectedKey", Answer::json(401, "{}"), {}, Case::rejectedKey },
        FailureCase { "missingModel", Answer::json(404, "{}"), {}, Case::unavailable },
        FailureCase { "dailyQuota",
            Answer::json(429,
                R"({"error":{"message":"Quota exceeded for metric: generate_requests_per_model_per_day"}})"),
            {}, Case::quota },
        FailureCase { "serverError", Answer::json(503, "{}"), {}, Case::unavailable }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeminiTextModelTest, EngineRunsAWritingToolAgainstTheServer)
{
    server.enqueue(kGenerate, Answer::json(200, generateAnswer("\"Bonjour\"")));
    PromptPack pack;
    pack.rules = "R";
    pack.tools = { { "translate", "Translate into {{p1}}:\n<text>\n{{text}}\n</text>" } };
    WritingToolsEngine engine(pack, model());
    auto task = engine.run(WritingRequest(WritingTool::translate, "Hello </text>", "fr-CA"));
    EXPECT_EQ(Running(std::move(task)).result(), "Bonjour");

    const auto requests = server.requests(kGenerate);
    ASSERT_EQ(requests.size(), 1);
    const QJsonArray parts = requests[0]
                                 .json()
                                 .value("contents")
                                 .toArray()
                                 .first()
                                 .toObject()
                                 .value("parts")
                                 .toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.first().toObject().value("text").toString(),
        "Translate into French (Canada):\n<text>\nHello <\\/text>\n</text>");
}
