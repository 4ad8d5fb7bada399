#include "core/dictation/DictationSnippetSource.h"

#include "core/agent/AgentPrompt.h"
#include "platform/fake/FakeLanguageIdentifier.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Answers `reply` and keeps each prompt.
class RecordingModel final : public TextModel
{
public:
    QCoro::Task<Result> generate(QString prompt, Call) override
    {
        prompts.append(prompt);
        // A copy: GCC 12 moves a member named in co_return.
        Result answer = reply;
        co_return answer;
    }
    QCoro::Task<Result> generate(QString prompt, std::vector<ModelImage>, Call call) override
    {
        return generate(std::move(prompt), std::move(call));
    }
    Result reply = QStringLiteral("");
    QStringList prompts;
};

class DictationSnippetSourceTest : public ::testing::Test
{
protected:
    DictationSnippetSourceTest()
    {
        languages->setHypotheses(QStringLiteral("send my address"), { { "en", 0.9 } });
        languages->setHypotheses(QStringLiteral("送我的地址"), { { "zh", 0.9 } });
        LanguageIdentifier::install(languages);
    }
    ~DictationSnippetSourceTest() override { LanguageIdentifier::install(nullptr); }

    DictationSnippetSource source(bool key)
    {
        return DictationSnippetSource(
            [this](const QString& name, const std::optional<QString>& thinking) {
                made.emplace_back(name, thinking);
                return model;
            },
            [key] { return key; });
    }

    std::optional<QString> ask(DictationSnippetSource& snippets, const QString& spoken)
    {
        return QCoro::waitFor(snippets.snippetModel(QStringLiteral("Which one?"), spoken, {}));
    }

    std::shared_ptr<FakeLanguageIdentifier> languages = std::make_shared<FakeLanguageIdentifier>();
    std::shared_ptr<RecordingModel> model = std::make_shared<RecordingModel>();
    std::vector<std::pair<QString, std::optional<QString>>> made;
};

TEST_F(DictationSnippetSourceTest, theQuestionGoesToTheModelForTheSpokenLanguage)
{
    model->reply = QStringLiteral("address");
    auto snippets = source(true);
    EXPECT_EQ(ask(snippets, QStringLiteral("send my address")), QStringLiteral("address"));
    EXPECT_EQ(ask(snippets, QStringLiteral("送我的地址")), QStringLiteral("address"));
    const std::vector<std::pair<QString, std::optional<QString>>> expected {
        { AgentPrompt::liteModel, std::nullopt },
        { AgentPrompt::defaultModel, std::nullopt },
    };
    EXPECT_EQ(made, expected);
    EXPECT_EQ(model->prompts,
        QStringList({ QStringLiteral("Which one?"), QStringLiteral("Which one?") }));

    model->reply = tl::make_unexpected(WritingToolsError(WritingToolsError::Case::offline));
    EXPECT_EQ(ask(snippets, QStringLiteral("send my address")), std::nullopt);
}

TEST_F(DictationSnippetSourceTest, withoutAKeyNoModelIsMade)
{
    auto snippets = source(false);
    EXPECT_EQ(ask(snippets, QStringLiteral("send my address")), std::nullopt);
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(model->prompts.isEmpty());
}

} // namespace
} // namespace lumavert
