#include "core/finishing/ChatLanguageDecider.h"

#include "core/history/SendLedger.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeLanguageIdentifier.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using PromptV1::ToneCategory;

// Answers one reply, or fails, and remembers what it was asked.
class ScriptedModel final : public TextModel
{
public:
    explicit ScriptedModel(std::optional<QString> reply)
        : m_reply(std::move(reply))
    {
    }
    QCoro::Task<Result> generate(QString prompt, Call call) override
    {
        prompts.append(prompt);
        sends.push_back(call.send);
        if (!m_reply)
            co_return tl::unexpected(WritingToolsError(WritingToolsError::Case::noKey));
        co_return *m_reply;
    }
    QCoro::Task<Result> generate(QString prompt, std::vector<ModelImage>, Call call) override
    {
        return generate(std::move(prompt), std::move(call));
    }
    QStringList prompts;
    std::vector<SendScope> sends;

private:
    std::optional<QString> m_reply;
};

DictationContext chat(ToneCategory category, const char* app = "org.gnome.Fractal")
{
    DictationContext context;
    context.category = category;
    context.targetPID = 4242;
    context.targetAppBundleID = QString::fromLatin1(app);
    return context;
}

const QString english = QStringLiteral("see you tomorrow at the station then");
const QString spanish = QStringLiteral("nos vemos mañana en la estación entonces");
const QString greek = QStringLiteral("Καλημέρα σε όλους, τα λέμε αύριο το πρωί");

class ChatLanguageDeciderTest : public ::testing::Test
{
protected:
    ChatLanguageDeciderTest()
    {
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
    }
    ~ChatLanguageDeciderTest() override { LanguageIdentifier::install(nullptr); }

    ChatLanguageDecider decider(QString screen, std::shared_ptr<ScriptedModel> model)
    {
        ChatLanguageDecider::Services services;
        services.settle = [this](qint32 pid) -> QCoro::Task<void> {
            settled.push_back(pid);
            co_return;
        };
        services.readScreenText = [this, screen](qint32) -> QCoro::Task<QString> {
            clock.advance(std::chrono::milliseconds(35));
            co_return screen;
        };
        services.models = [model](const QString&, const std::optional<QString>&) { return model; };
        services.clock = &clock;
        return ChatLanguageDecider(std::move(services));
    }

    FakeClock clock;
    std::vector<qint32> settled;
};

TEST_F(ChatLanguageDeciderTest, OnlyReadableChatsAndMailGetADecision)
{
    auto model = std::make_shared<ScriptedModel>(QStringLiteral("es"));
    auto subject = decider(QStringLiteral("[right] ") + greek, model);
    struct Case
    {
        const char* name;
        DictationContext context;
        bool decided;
    };
    DictationContext noProcess = chat(ToneCategory::workChat);
    noProcess.targetPID.reset();
    const Case cases[] {
        { "personal chat", chat(ToneCategory::personalChat), true },
        { "work chat", chat(ToneCategory::workChat), true },
        { "mail", chat(ToneCategory::email), true },
        { "code editor", chat(ToneCategory::code), false },
        { "neutral", chat(ToneCategory::neutral), false },
        { "no process", noProcess, false },
        { "password manager", chat(ToneCategory::personalChat, "org.keepassxc.KeePassXC"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(subject.decide(c.context).has_value(), c.decided);
    }
    EXPECT_TRUE(model->prompts.isEmpty());
}

TEST_F(ChatLanguageDeciderTest, LettersFirstThenOneModelQuestion)
{
    struct Case
    {
        const char* name;
        QString screen;
        std::optional<QString> reply;
        ChatLanguage::Verdict expected;
        bool asked;
    };
    const QString latin
        = QStringLiteral("[right] ") + english + QStringLiteral("\n[right] ") + spanish;
    const Case cases[] {
        { "nothing of the user's", QStringLiteral("[left] ") + greek, QStringLiteral("es"),
            { std::nullopt, QStringLiteral("no messages from you yet") }, false },
        { "one clear script", QStringLiteral("[right] ") + greek, std::nullopt,
            { QStringLiteral("el-GR"), QStringLiteral("their letters") }, false },
        { "Latin letters, no key", latin, std::nullopt,
            { std::nullopt, QStringLiteral("model didn't answer") }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = std::make_shared<ScriptedModel>(c.reply);
        auto subject = decider(c.screen, model);
        auto task = subject.decide(chat(ToneCategory::personalChat));
        ASSERT_TRUE(task);
        ChatLanguage::Verdict verdict = QCoro::waitFor(task->get());
        EXPECT_EQ(verdict.readMilliseconds, 35);
        EXPECT_EQ(verdict.decideMilliseconds, 0);
        verdict.readMilliseconds = 0;
        EXPECT_EQ(verdict, c.expected);
        EXPECT_EQ(model->prompts.size(), c.asked ? 1 : 0);
    }
    EXPECT_EQ(settled, (std::vector<qint32> { 4242, 4242, 4242 }));
}

TEST_F(ChatLanguageDeciderTest, TheQuestionIsCountedAndItsAnswerNamed)
{
    auto model = std::make_shared<ScriptedModel>(QStringLiteral("es"));
    auto subject = decider(
        QStringLiteral("[right] ") + english + QStringLiteral("\n[right] ") + spanish, model);
    auto ledger = std::make_shared<SendLedger>();
    auto task = subject.decide(chat(ToneCategory::email), ledger);
    ASSERT_TRUE(task);
    const ChatLanguage::Verdict verdict = QCoro::waitFor(task->get());
    const auto expected = ChatLanguage::modelVerdict(QStringLiteral("es"));
    EXPECT_EQ(verdict.tag, expected.first);
    EXPECT_EQ(verdict.reason, QStringLiteral("model: ") + expected.second);
    EXPECT_EQ(verdict.examples, (QStringList { english, spanish }));
    ASSERT_EQ(model->sends.size(), 1u);
    EXPECT_EQ(model->sends[0].ledger, ledger);
    ASSERT_TRUE(model->sends[0].context);
    EXPECT_EQ(model->sends[0].context->purpose, QStringLiteral("chat language"));
    EXPECT_EQ(model->sends[0].context->textWords, 14);
    EXPECT_FALSE(model->sends[0].context->windowTitle);
}

} // namespace
} // namespace lumavert
