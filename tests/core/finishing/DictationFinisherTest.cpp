#include "core/finishing/DictationFinisher.h"

#include "core/foundation/DictionaryStore.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

// A model that answers from a script and keeps what it was asked.
struct ScriptedModel
{
    struct Asked
    {
        QString prompt;
        std::optional<QString> system;
        SendScope scope;
    };

    DictationFinisher::Generate generate()
    {
        return [this](QString prompt, std::optional<QString> system,
                   SendScope scope) -> QCoro::Task<TextModel::Result> {
            asked.push_back({ prompt, system, scope });
            co_return reply;
        };
    }

    TextModel::Result reply = QStringLiteral("");
    std::vector<Asked> asked;
};

class DictationFinisherTest : public ::testing::Test
{
protected:
    void SetUp() override { test::freshDefaults(); }

    DictationFinisher make(bool key = true)
    {
        return DictationFinisher(
            { finishModel.generate(), checkModel.generate(), [key] { return key; },
                [this](const QString& word) { return !unknown.contains(word); }, &clock });
    }

    FinishResult finish(DictationFinisher& finisher, const QString& text, FinishingPlan plan,
        DictationContext context = {})
    {
        return QCoro::waitFor(finisher.finish(text, plan, context, {}));
    }

    FakeClock clock;
    ScriptedModel finishModel;
    ScriptedModel checkModel;
    QSet<QString> unknown;
};

TEST_F(DictationFinisherTest, theDeadlineGrowsWithTheTextUpToTwentySeconds)
{
    const std::pair<int, double> cases[]
        = { { 0, 4 }, { 300, 6 }, { 1500, 14 }, { 2400, 20 }, { 3000, 20 } };
    for (const auto& [characters, seconds] : cases) {
        SCOPED_TRACE(characters);
        EXPECT_DOUBLE_EQ(DictationFinisher::deadline(characters), seconds);
        EXPECT_DOUBLE_EQ(make().finishingDeadline(characters), seconds);
    }
}

TEST_F(DictationFinisherTest, anAcceptedReplyGetsTheDictionaryRulesAndTheSpokenHints)
{
    DictionaryStore::add(QStringLiteral("Zephyr"), QStringLiteral("zefir"));
    DictionaryStore::add(QStringLiteral("config_loader.py"));
    finishModel.reply = QStringLiteral("<out>We deployed zefir to staging today.</out>");
    DictationContext context;
    // One hint the user said, one on screen that was never spoken.
    context.hints = { QStringLiteral("Staging"), QStringLiteral("Quarterly") };
    DictationFinisher finisher = make();

    const FinishResult result
        = finish(finisher, QStringLiteral("we deployed zefir to staging today"), {}, context);

    EXPECT_EQ(
        result, FinishResult::finished(QStringLiteral("We deployed Zephyr to staging today.")));
    ASSERT_EQ(finishModel.asked.size(), 1u);
    const QString prompt = finishModel.asked[0].prompt;
    EXPECT_TRUE(prompt.contains(QStringLiteral("Zephyr")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("config_loader.py")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("Staging")));
    EXPECT_FALSE(prompt.contains(QStringLiteral("Quarterly")));
    EXPECT_TRUE(finishModel.asked[0].system.has_value());
}

TEST_F(DictationFinisherTest, aModelErrorFailsWithItsSentence)
{
    finishModel.reply = tl::make_unexpected(WritingToolsError(WritingToolsError::Case::offline));
    DictationFinisher finisher = make();
    const FinishResult result = finish(finisher, QStringLiteral("hello there"), {});
    EXPECT_EQ(result,
        FinishResult::failed(WritingToolsError(WritingToolsError::Case::offline).message()));
}

TEST_F(DictationFinisherTest, threeRejectedOrganizesInADayPauseOrganizing)
{
    // The context reads the trips against the time of day.
    clock.setWallTime(QDateTime::currentDateTimeUtc());
    // Nothing of the dictation came back.
    finishModel.reply = QStringLiteral("<out></out>");
    FinishingPlan organize;
    organize.organize = true;
    FinishingPlan translate = organize;
    translate.translateTo = QStringLiteral("de");
    DictationFinisher finisher = make();
    const QString spoken = QStringLiteral("first buy milk then call the plumber then pay rent");
    // What the next dictation's context reads.
    const auto organizing = [] {
        const SettingsStore settings;
        return settings.organizePrompts() && !settings.organizeTripsExceeded();
    };
    test::LogLines log;

    // A miss of a translation says nothing about organizing.
    EXPECT_EQ(
        finish(finisher, spoken, translate), FinishResult::failed(QStringLiteral("rejected")));
    EXPECT_EQ(finish(finisher, spoken, organize), FinishResult::failed(QStringLiteral("rejected")));
    EXPECT_EQ(finish(finisher, spoken, organize), FinishResult::failed(QStringLiteral("rejected")));
    EXPECT_TRUE(organizing());
    EXPECT_FALSE(log.lines().join('\n').contains(QStringLiteral("paused for now")));

    EXPECT_EQ(finish(finisher, spoken, organize), FinishResult::failed(QStringLiteral("rejected")));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("organizing rejected 3 times in 24h — paused for now")));
    EXPECT_FALSE(organizing());

    // A day later the trips have aged out.
    clock.setWallTime(clock.now().addSecs(86'401));
    EXPECT_TRUE(SettingsStore().organizePrompts());
    EXPECT_FALSE(SettingsStore().organizeTripsExceeded(clock.now()));
}

TEST_F(DictationFinisherTest, theKnownWordTestLetsEveryNonLatinWordThrough)
{
    const std::pair<const char*, bool> cases[] = { { "Привет", true }, { "Ωμέγα", true },
        { "東京", true }, { "naïve", false }, { "hello", false }, { "", false } };
    for (const auto& [word, beyond] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(DictationFinisher::beyondLatin(QString::fromUtf8(word)), beyond);
    }
}

TEST_F(DictationFinisherTest, theWordCheckAsksOnlyWithCandidatesAndAKey)
{
    DictionaryStore::add(QStringLiteral("Kubernetes"));
    unknown = { QStringLiteral("cubernetes") };
    const QString text = QStringLiteral("we moved the app to cubernetes last week");
    checkModel.reply
        = QStringLiteral(R"({"fixes": [{"heard": "cubernetes", "word": "Kubernetes"}]})");

    {
        DictationFinisher finisher = make(false);
        EXPECT_TRUE(finisher.wordFixNeeded(text));
        EXPECT_EQ(QCoro::waitFor(finisher.wordFix(text)), std::nullopt);
        EXPECT_TRUE(checkModel.asked.empty());
    }

    DictationFinisher finisher = make();
    EXPECT_FALSE(finisher.wordFixNeeded(QStringLiteral("we moved the app last week")));
    EXPECT_EQ(QCoro::waitFor(finisher.wordFix(QStringLiteral("we moved the app last week"))),
        std::nullopt);
    EXPECT_TRUE(checkModel.asked.empty());

    EXPECT_EQ(QCoro::waitFor(finisher.wordFix(text)),
        QStringLiteral("we moved the app to Kubernetes last week"));
    ASSERT_EQ(checkModel.asked.size(), 1u);
    ASSERT_TRUE(checkModel.asked[0].scope.context.has_value());
    const SendContext& sent = *checkModel.asked[0].scope.context;
    EXPECT_EQ(sent.purpose, QStringLiteral("word check"));
    EXPECT_EQ(sent.textWords, 8);
    EXPECT_EQ(sent.vocabularyTerms, 1);

    // A failed request fixes nothing.
    checkModel.reply = tl::make_unexpected(WritingToolsError(WritingToolsError::Case::offline));
    EXPECT_EQ(QCoro::waitFor(finisher.wordFix(text)), std::nullopt);
}

// A model handed out by a factory: it answers `reply` and keeps each call.
class RecordingModel final : public TextModel
{
public:
    QCoro::Task<Result> generate(QString prompt, Call call) override
    {
        prompts.append(prompt);
        systems.push_back(call.system);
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
    std::vector<std::optional<QString>> systems;
};

TEST_F(DictationFinisherTest, withoutItsOwnRequestsItAsksTheHandedInLiteModels)
{
    DictionaryStore::add(QStringLiteral("Kubernetes"));
    auto model = std::make_shared<RecordingModel>();
    std::vector<std::pair<QString, std::optional<QString>>> made;
    DictationFinisher::Dependencies dependencies;
    dependencies.hasKey = [] { return true; };
    dependencies.knownWord
        = [](const QString& word) { return word != QLatin1String("cubernetes"); };
    dependencies.clock = &clock;
    dependencies.models = [&](const QString& name, const std::optional<QString>& thinking) {
        made.emplace_back(name, thinking);
        return model;
    };
    DictationFinisher finisher(std::move(dependencies));

    model->reply = QStringLiteral("<out>Hello there.</out>");
    EXPECT_EQ(finish(finisher, QStringLiteral("hello there"), {}),
        FinishResult::finished(QStringLiteral("Hello there.")));
    model->reply = QStringLiteral(R"({"fixes": [{"heard": "cubernetes", "word": "Kubernetes"}]})");
    EXPECT_EQ(QCoro::waitFor(finisher.wordFix(QStringLiteral("ship it to cubernetes"))),
        QStringLiteral("ship it to Kubernetes"));

    // The finishing request keeps its system instruction; the word check has none.
    const std::vector<std::pair<QString, std::optional<QString>>> expected {
        { DictationFinisher::liteModel, std::nullopt },
        { DictationFinisher::liteModel, QStringLiteral("minimal") },
    };
    EXPECT_EQ(made, expected);
    ASSERT_EQ(model->systems.size(), 2u);
    EXPECT_TRUE(model->systems[0].has_value());
    EXPECT_FALSE(model->systems[1].has_value());
    EXPECT_TRUE(model->prompts[0].contains(QStringLiteral("hello there")));
}

} // namespace
} // namespace lumavert
